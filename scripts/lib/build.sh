# Configures (once) and builds the project, in build/ or in TALVO_BUILD_DIR.
# Sourced by the scripts; sets BUILD_DIR.
project_build() {
  local root=$1
  BUILD_DIR=${TALVO_BUILD_DIR:-$root/build}
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j"$(nproc)"
}
