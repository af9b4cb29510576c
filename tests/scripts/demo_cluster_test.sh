#!/usr/bin/env bash
# The demo's cluster set-up from a fresh copy of the scripts in a folder only
# its owner may enter (mode 700, like a clone under /root), run by whoever runs
# the tests (as root the server runs as postgres): the cluster must start,
# take a database and answer from the folder the demo names for it, and
# scripts/demo-db must start it again, name it and stop it.
set -euo pipefail
source_dir=$1

clone=$(mktemp -d)
chmod 700 "$clone"
cp -r "$source_dir/scripts" "$clone/scripts"
source "$clone/scripts/lib/pg.sh"
source "$clone/scripts/lib/demo_cluster.sh"
cluster=$(demo_cluster_dir "$clone")

cleanup() {
  cd /
  pg_stop "$cluster"
  rm -rf "$cluster" "$clone"
}
trap cleanup EXIT

fail() {
  echo "demo_cluster_test: $*" >&2
  [ -f "$cluster/server.log" ] && cat "$cluster/server.log" >&2
  exit 1
}

# Run from inside the clone, as the demo is, and without a word about a
# folder the server's user cannot enter.
cd "$clone"
demo_cluster_start "$clone" 2>"$clone/start.err" || fail "the cluster did not start in $cluster: $(cat "$clone/start.err")"
! grep -q "Permission denied" "$clone/start.err" || fail "$(cat "$clone/start.err")"
[ "$DEMO_CLUSTER" = "$cluster" ] || fail "started in $DEMO_CLUSTER, expected $cluster"
[ "$(psql -X -At -d postgres -c 'show data_directory')" = "$cluster/data" ] || fail "another server answered"
createdb talvo_demo_teste || fail "createdb failed"
[ "$(psql -X -At -d talvo_demo_teste -c 'select 1')" = 1 ] || fail "the new database does not answer"

# A second start of the same checkout finds the cluster it created.
pg_stop "$cluster" 2>"$clone/stop.err"
! grep -q "Permission denied" "$clone/stop.err" || fail "$(cat "$clone/stop.err")"
demo_cluster_start "$clone" || fail "the cluster did not start again"
[ "$(psql -X -At -d talvo_demo_teste -c 'select 2')" = 2 ] || fail "the database is gone after a restart"
# The demo's database on demand: refused before the demo made it, then
# started from a stopped cluster (and found running the second time), its
# --db string naming the folder, and stopped.
demo_db() { bash "$clone/scripts/demo-db" "$@"; }
if demo_db start >"$clone/db.out" 2>"$clone/db.err"; then fail "demo-db start without the demo's database: $(cat "$clone/db.out")"; fi
grep -q "run scripts/demo once first" "$clone/db.err" || fail "demo-db start said: $(cat "$clone/db.err")"
createdb talvo_demo || fail "createdb talvo_demo failed"
pg_stop "$cluster"
! demo_db status >/dev/null || fail "demo-db status says a stopped cluster runs"
for round in stopped running; do
  db=$(demo_db start 2>"$clone/db.err") || fail "demo-db start from a $round cluster: $(cat "$clone/db.err")"
  [ "$db" = "host=$cluster dbname=talvo_demo user=talvo_demo" ] || fail "demo-db start printed \"$db\""
  [ "$(psql -X -At -d "$db user=postgres" -c 'select current_database()')" = talvo_demo ] || fail "\"$db\" does not answer"
done
demo_db status | grep -qF -- "--db \"$db\"" || fail "demo-db status does not name the --db string"
demo_db stop 2>/dev/null || fail "demo-db stop failed"
! demo_db status >/dev/null || fail "the cluster still runs after demo-db stop"

echo "demo_cluster_test: cluster in $cluster from $clone (mode $(stat -c %a "$clone")) as $(id -un)"
