#!/usr/bin/env bash
# A replicated database failing over under a running station. A primary and a
# synchronous streaming standby (made with pg_basebackup), one station on demo
# line 102 whose connection string names both, a conveyor sending boxes one
# after another; after the tenth answer the primary is killed (immediate
# stop) and the standby promoted. Prints the boxes sent and answered, the log
# rows the promoted server holds for them (one per box, each box once), and
# the time from the crash to the answer of the first box recorded after it.
#   bench/failover.sh [BOXES]    (default 30; run after the build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/pg.sh"
BUILD_DIR=${TALVO_BUILD_DIR:-$root/build}
boxes=${1:-30}
work=$(mktemp -d /tmp/talvo-failover.XXXXXX)
chmod 755 "$work"
primary=$work/a standby=$work/b
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  pg_stop "$standby"
  pg_stop "$primary"
  rm -rf "$work"
}
trap cleanup EXIT
now() { date +%s.%N; }

mkdir -p "$primary" "$standby"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$primary" "$standby"; fi
pg_as_owner "$PG_BIN/initdb" -D "$primary/data" --auth=trust --encoding=UTF8 --locale=C.UTF-8 -U postgres >/dev/null
cat >>"$primary/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$primary'
CONF
pg_as_owner "$PG_BIN/pg_ctl" -D "$primary/data" -l "$primary/server.log" -w start >/dev/null
export PGHOST=$primary PGPORT=5432 PGUSER=postgres
createdb talvo_failover
pg_load_folder talvo_failover "$root/db/schema"
pg_load_folder talvo_failover "$root/db/demo"

pg_as_owner "$PG_BIN/pg_basebackup" -D "$standby/data" -h "$primary" -p 5432 -U postgres -X stream -R
# The standby listens beside the primary and, once promoted, waits for no one.
cat >>"$standby/data/postgresql.auto.conf" <<CONF
primary_conninfo = 'host=$primary port=5432 user=postgres application_name=standby1'
unix_socket_directories = '$standby'
port = 5433
synchronous_standby_names = ''
CONF
pg_as_owner "$PG_BIN/pg_ctl" -D "$standby/data" -l "$standby/server.log" -w start >/dev/null
# Synchronous from now on: a commit returns once the standby has it.
psql -X -q -d postgres -c "alter system set synchronous_standby_names = 'standby1'" -c "select pg_reload_conf()" >/dev/null
until [ "$(psql -X -At -d postgres -c "select sync_state from pg_stat_replication")" = sync ]; do sleep 0.2; done

conveyor_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("", 0)); print(s.getsockname()[1])')
first=1029001
psql -X -q -d talvo_failover \
  -c "update talvo_pcp.parametro_balanca set porta_impressora_1 = '$work/labels.out' where estacao = 'ESTACAO-DEMO'" \
  -c "update talvo_pcp.linha_producao set port_automatizacao = $conveyor_port where id_linha_producao = 102" \
  -c "insert into talvo_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto, codigo_empresa, amostra, data_criacao)
      select $first + n, 102, 1001, 1, 'N', current_date::timestamp from generate_series(0, $boxes - 1) n"

ClientName=ESTACAO-DEMO TALVO_SETTINGS=$work/none.ini TALVO_ROLE_PASSWORD=demo-role-pw TALVO_STATE_DIR=$work/state \
  "$BUILD_DIR/bin/talvo-host" -platform offscreen \
  --db "host=$primary,$standby port=5432,5433 dbname=talvo_failover user=talvo_demo target_session_attrs=read-write connect_timeout=2" \
  --line 102 --start --unattended --echo-monitor >"$work/host.out" 2>&1 &
background+=($!)

texts=()
for ((n = 0; n < boxes; n++)); do texts+=("$(printf '000000101%010dR1005%%12345g' $((first + n)))"); done
# Each conveyor line with the time it was read.
"$BUILD_DIR/bin/talvo-conveyor-sim" --port "$conveyor_port" --connect-timeout 120 --interval 3000 "${texts[@]}" |
  while IFS= read -r line; do echo "$(now) $line"; done >"$work/conveyor.out" &
background+=($!)

until [ "$(grep -c ' answer ' "$work/conveyor.out" 2>/dev/null)" -ge 10 ]; do sleep 0.05; done
crash=$(now)
pg_as_owner "$PG_BIN/pg_ctl" -D "$primary/data" -m immediate stop >/dev/null
pg_as_owner "$PG_BIN/pg_ctl" -D "$standby/data" -w promote >/dev/null
promoted=$(now)
until [ "$(grep -cE ' (answer|no answer)' "$work/conveyor.out")" -ge "$boxes" ]; do sleep 0.2; done

export PGHOST=$standby PGPORT=5433
# The journal is written once the station is back on a server; give it the
# time of its next attempt.
for _ in $(seq 150); do
  rows=$(psql -X -At -d talvo_failover -c "select count(*) from talvo_pcp.producao_automatica where id_pre_etiqueta >= $first")
  [ "$rows" -ge "$boxes" ] && break
  sleep 0.2
done
read -r rows distinct recorded < <(psql -X -At -F ' ' -d talvo_failover -c "
  select count(*), count(distinct id_pre_etiqueta), count(*) filter (where mensagem_erro = 'Gerado Lote Entrada')
    from talvo_pcp.producao_automatica where id_pre_etiqueta >= $first")
recorded_ids=$(psql -X -At -d talvo_failover -c "
  select id_pre_etiqueta from talvo_pcp.producao_automatica
   where id_pre_etiqueta >= $first and mensagem_erro = 'Gerado Lote Entrada'")
# The first box sent after the crash whose row says recorded: its answer time.
resumed=$(awk -v crash="$crash" -v ids="$recorded_ids" '
  BEGIN { n = split(ids, list, "\n"); for (i = 1; i <= n; i++) ok[list[i] + 0] = 1 }
  $3 == "sent" { sent = $1; box = substr($4, 10, 10) + 0 }
  $3 == "answer" && sent > crash && (box in ok) { printf "%.2f", $1 - crash; exit }' "$work/conveyor.out")
answers=$(grep -c ' answer ' "$work/conveyor.out" || true)
printf 'boxes sent %d, answered %d; log rows on the promoted server %d (%d boxes, %d recorded)\n' \
  "$boxes" "$answers" "$rows" "$distinct" "$recorded"
printf 'promotion took %.2f s; recording resumed %s s after the crash\n' "$(echo "$promoted - $crash" | bc)" "${resumed:-never}"
echo "answers:"
grep -E ' (answer|no answer)' "$work/conveyor.out" | awk -v crash="$crash" '{ $1 = sprintf("%+.2f", $1 - crash); print }'
