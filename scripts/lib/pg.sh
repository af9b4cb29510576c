# Helpers for a private PostgreSQL 15 cluster reached only through a Unix
# socket in its own folder (no TCP). Sourced by scripts/test and scripts/demo.

PG_BIN=/usr/lib/postgresql/15/bin

# Runs a command as the cluster's owner: the postgres user when we are root,
# since the server refuses to run as root.
pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # From a folder postgres may enter: the caller's may be closed to it.
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

# pg_start DIR: creates the cluster in DIR/data when missing and starts it
# with its socket in DIR. Sets PGHOST, PGPORT and PGUSER for the clients.
pg_start() {
  local dir=$1
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    pg_as_owner "$PG_BIN/initdb" -D "$dir/data" --auth=trust --encoding=UTF8 --locale=C.UTF-8 -U postgres >"$dir/initdb.log"
  fi
  pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses='' -k '$dir' -c fsync=off -c max_connections=100" start >/dev/null
  export PGHOST=$dir PGPORT=5432 PGUSER=postgres
}

# pg_stop DIR: stops the cluster if it runs.
pg_stop() {
  local dir=$1
  if [ -f "$dir/data/postmaster.pid" ]; then
    pg_as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
}

# pg_load_folder DB FOLDER: applies every .sql file of FOLDER in name order.
pg_load_folder() {
  local db=$1 folder=$2 file
  for file in "$folder"/*.sql; do
    [ -e "$file" ] || continue
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$file" >/dev/null
  done
}
