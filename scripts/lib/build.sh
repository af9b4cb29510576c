# Configures (once) and builds the project in build/. Sourced by the scripts.
project_build() {
  local root=$1
  if [ ! -f "$root/build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$root/build" -j"$(nproc)"
}
