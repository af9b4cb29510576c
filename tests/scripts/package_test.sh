#!/usr/bin/env bash
# The Debian packages as a plant PC gets them: built by scripts/package,
# checked by lintian, unpacked into a scratch root and run from there with
# nothing of the build tree on the paths: talvo-host --version, then the demo
# line 102 records a box sent by the packaged conveyor simulator in the test
# database. A file missing from the packages fails the run.
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3

scratch=$(mktemp -d)
database=talvo_package_$$
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  dropdb --if-exists --force "$database" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "package_test: $*" >&2
  exit 1
}

mapfile -t debs < <(TALVO_BUILD_DIR=$build_dir bash "$source_dir/scripts/package")
[ "${#debs[@]}" -eq 2 ] || fail "expected the talvo and talvo-simulators packages, got: ${debs[*]}"
for deb in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb is not version $version"
done
station_deb=$(printf '%s\n' "${debs[@]}" | grep '/talvo_')
# Dependencies computed from the binaries name the libraries they link.
depends=$(dpkg-deb -f "$station_deb" Depends)
for library in libqt6widgets6 libpq5 libmodbus5 libcups2; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

echo "package_test: lintian"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian.out" 2>&1 ||
  fail "lintian reports errors: $(cat "$scratch/lintian.out")"
cat "$scratch/lintian.out"
! grep -q 'no-manual-page' "$scratch/lintian.out" || fail "a program has no manual page"

for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$scratch"; done
for program in talvo-host talvo-board talvo-scale-sim talvo-reader-sim talvo-netscale-sim talvo-conveyor-sim talvo-plc-sim \
  label-sink talvo-label-preview; do
  [ -f "$scratch/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
[ -f "$scratch/usr/share/doc/talvo/README.md.gz" ] || fail "no README in /usr/share/doc/talvo"
[[ $(dpkg-deb -f "$station_deb" Depends) == *fonts-dejavu-extra* ]] || fail "the label font is not a dependency"

# The maintainer script in the scratch root (DPKG_ROOT, as dpkg gives it):
# the first install sets owner, group and mode; a reinstall keeps what the
# administrator chose since. It creates the system group for real, as root.
if [ "$(id -u)" = 0 ]; then
  dpkg-deb -e "$station_deb" "$scratch/control"
  DPKG_ROOT=$scratch sh "$scratch/control/postinst" configure ""
  [ "$(stat -c '%U:%G %a' "$scratch/etc/talvo/station.ini")" = "root:talvo 640" ] ||
    fail "first install: settings file is $(stat -c '%U:%G %a' "$scratch/etc/talvo/station.ini")"
  [ "$(stat -c '%G %a' "$scratch/var/lib/talvo")" = "talvo 3770" ] || fail "first install: state folder is not talvo 3770"
  [ "$(stat -c '%U:%G %a' "$scratch/etc/talvo/talvo-board.ini")" = "root:talvo 640" ] ||
    fail "first install: board settings file is $(stat -c '%U:%G %a' "$scratch/etc/talvo/talvo-board.ini")"
  [ -f "$scratch/lib/systemd/system/talvo-board.service" ] || fail "no talvo-board.service"
  chown nobody:nogroup "$scratch/etc/talvo/station.ini"
  chmod 600 "$scratch/etc/talvo/station.ini"
  # An upgrade over a state folder an earlier release left at 2770 adds the
  # sticky bit; any other mode is the administrator's.
  chmod 2770 "$scratch/var/lib/talvo"
  DPKG_ROOT=$scratch sh "$scratch/control/postinst" configure "$version"
  [ "$(stat -c '%U:%G %a' "$scratch/etc/talvo/station.ini")" = "nobody:nogroup 600" ] ||
    fail "reinstall changed the administrator's settings file to $(stat -c '%U:%G %a' "$scratch/etc/talvo/station.ini")"
  [ "$(stat -c '%a' "$scratch/var/lib/talvo")" = 3770 ] || fail "upgrade left the state folder without its sticky bit"
  chmod 2750 "$scratch/var/lib/talvo"
  DPKG_ROOT=$scratch sh "$scratch/control/postinst" configure "$version"
  [ "$(stat -c '%a' "$scratch/var/lib/talvo")" = 2750 ] || fail "reinstall changed the administrator's state folder mode"
  chown root:root "$scratch/etc/talvo/station.ini"
else
  echo "package_test: not root, the maintainer script is not run"
fi
# The database scripts are shipped whole.
for folder in schema demo history; do
  diff <(cd "$source_dir/db/$folder" && ls ./*.sql) <(cd "$scratch/usr/share/talvo/db/$folder" && ls ./*.sql) ||
    fail "db/$folder differs in the package"
done

# The station's folder: what the host and the library load from there, and
# no search path into the build tree in any binary.
station_dir=$(dirname "$(readlink -f "$scratch/usr/bin/talvo-host")")
for file in libtalvo_station.so libwtclient.so talvo-host traducaodevexpress.ini; do
  [ -e "$station_dir/$file" ] || fail "$station_dir/$file is missing"
done
for file in "$station_dir"/*.so "$station_dir/talvo-host" "$scratch"/usr/bin/*; do
  ! readelf -d "$file" 2>/dev/null | grep -qE 'RPATH|RUNPATH' || fail "$file carries a library search path"
done

cd "$scratch"
unset LD_LIBRARY_PATH
export PATH=$scratch/usr/bin:/usr/bin:/bin
[ "$(command -v talvo-host)" = "$scratch/usr/bin/talvo-host" ] || fail "talvo-host is not the unpacked one"

versions=$(talvo-host --version) || fail "talvo-host --version failed"
echo "$versions"
[ "$(sed -n 1p <<<"$versions")" = "talvo-host $version" ] || fail "talvo-host's own version is not $version"
[[ $(sed -n 2p <<<"$versions") =~ ^"$scratch"/usr/lib/[^\ ]*/talvo/libtalvo_station\.so\ "$version"$ ]] ||
  fail "the library's version line does not name the unpacked library at $version"

createdb -T "$TALVO_TEST_TEMPLATE" "$database"
for file in "$scratch"/usr/share/talvo/db/demo/*.sql; do
  psql -X -q -v ON_ERROR_STOP=1 -d "$database" -f "$file" >/dev/null
done

# Ports: the label printer's from a raw sink on port 0, the conveyor's from a
# second sink that leaves its free port again. Each sink's output is read
# through a pipe kept open, so its first line is waited for as it comes.
listening_port() {
  local fd=$1 line
  while IFS= read -r -t 60 line <&"$fd"; do
    if [[ $line =~ listening\ on\ 127\.0\.0\.1:([0-9]+) ]]; then
      echo "${BASH_REMATCH[1]}"
      return
    fi
  done
}
mkfifo "$scratch/printer.pipe" "$scratch/probe.pipe"
label-sink --port 0 --output "$scratch/labels.zpl" >"$scratch/printer.pipe" 2>&1 &
background+=($!)
exec 3<"$scratch/printer.pipe"
printer_port=$(listening_port 3)
label-sink --port 0 >"$scratch/probe.pipe" 2>&1 &
probe=$!
exec 4<"$scratch/probe.pipe"
conveyor_port=$(listening_port 4)
kill "$probe"
wait "$probe" 2>/dev/null || true
exec 4<&-
[ -n "$printer_port" ] && [ -n "$conveyor_port" ] || fail "no free ports"
psql -X -q -d "$database" -c "update talvo_pcp.parametro_balanca set porta_impressora_1 = 'tcp://127.0.0.1:$printer_port' where estacao = 'ESTACAO-DEMO'" \
  -c "update talvo_pcp.linha_producao set port_automatizacao = $conveyor_port where id_linha_producao = 102"

# The installed station checks its set-up: database and role, schema, state
# folder, printer and the line's conveyor port.
export ClientName=ESTACAO-DEMO TALVO_SETTINGS=$scratch/etc/talvo/station.ini TALVO_ROLE_PASSWORD=demo-role-pw \
  TALVO_STATE_DIR=$scratch/state
talvo-host --check --db "dbname=$database user=talvo_demo" --line 102 >"$scratch/check.out" 2>&1 ||
  fail "talvo-host --check failed: $(cat "$scratch/check.out")"
cat "$scratch/check.out"

# As the demo's user, to whom line 102 belongs.
talvo-host -platform offscreen --db "dbname=$database user=talvo_demo" --language 3 --line 102 --start --unattended --echo-monitor \
  >"$scratch/host.out" 2>"$scratch/host.err" &
host=$!
background+=($host)
# One box of the demo's order; the simulator waits for the station to listen
# and for its answer.
talvo-conveyor-sim --port "$conveyor_port" --connect-timeout 120 --interval 60000 "0000001010001020001R1005%12345g" \
  >"$scratch/conveyor.out" 2>&1 ||
  fail "the conveyor did not reach the station: $(cat "$scratch/conveyor.out" "$scratch/host.out" "$scratch/host.err")"
kill "$host"
wait "$host" 2>/dev/null || true
cat "$scratch/conveyor.out"

grep -q 'library loaded' "$scratch/host.out" || fail "the library did not load: $(cat "$scratch/host.err")"
# English from the packaged translation file.
grep -q 'window shown: Automated Production' "$scratch/host.out" || fail "the station is not in English: $(cat "$scratch/host.out")"
first_monitor_line=$(grep -m1 -E '^[0-9]{2}/[0-9]{2}/[0-9]{4} ' "$scratch/host.out" || true)
[[ $first_monitor_line == *": Talvo versão $version" ]] ||
  fail "the run's first monitor line does not name the version: $first_monitor_line"
recorded=$(psql -X -At -d "$database" -c "select count(*) from talvo_pcp.producao_automatica pa
  join talvo_pcp.lote_entrada le on le.id_lote_entrada = pa.id_lote_entrada where pa.id_pre_etiqueta = 1020001")
[ "$recorded" = 1 ] || fail "the box was not recorded: $(cat "$scratch/host.out" "$scratch/host.err")"
echo "package_test: talvo-host $version from $scratch recorded the box of the demo line"
