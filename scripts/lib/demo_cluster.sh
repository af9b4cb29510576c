# Where the demo's PostgreSQL cluster lives. Sourced by scripts/demo,
# scripts/demo-db and their test. The server must be able to enter every
# folder above its data: an ordinary user owns the checkout, so the cluster
# stays under .local/pg; as
# root the server runs as postgres, which may not enter the checkout (a clone
# under /root, mode 700), so the cluster goes to the postgres user's home, one
# folder per checkout.

demo_cluster_dir() {
  local root=$1 home key
  if [ "$(id -u)" -ne 0 ]; then
    echo "$root/.local/pg"
    return
  fi
  home=$(getent passwd postgres | cut -d: -f6)
  key=$(printf '%s' "$root" | sha256sum | cut -c1-12)
  echo "${home:-/var/lib/postgresql}/talvo-demo/$key"
}

# demo_cluster_start ROOT: creates (once) and starts the demo cluster of the
# checkout ROOT; sets DEMO_CLUSTER and the PG* variables of pg_start.
demo_cluster_start() {
  DEMO_CLUSTER=$(demo_cluster_dir "$1")
  mkdir -p "$(dirname "$DEMO_CLUSTER")"
  pg_start "$DEMO_CLUSTER"
}

# The demo plant's database and the login the demo station uses.
DEMO_DATABASE=talvo_demo

# demo_conninfo CLUSTER: the libpq connection string (talvo-host --db) of the
# demo plant in the cluster folder CLUSTER.
demo_conninfo() {
  echo "host=$1 dbname=$DEMO_DATABASE user=talvo_demo"
}

# demo_cluster_running CLUSTER: true when the cluster's server answers.
demo_cluster_running() {
  [ -f "$1/data/postmaster.pid" ] && pg_as_owner "$PG_BIN/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}
