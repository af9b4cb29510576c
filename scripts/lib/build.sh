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

# Configures (once) and builds the station tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan/ or in TALVO_ASAN_BUILD_DIR, so a
# use after free or a race on the stop/start paths fails the run. Only that
# binary is built: it drives every start, stop and close of the station.
# Sets ASAN_BUILD_DIR.
sanitizer_build() {
  local root=$1
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  ASAN_BUILD_DIR=${TALVO_ASAN_BUILD_DIR:-$root/build-asan}
  if [ ! -f "$ASAN_BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_FUZZ=OFF \
      -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
  cmake --build "$ASAN_BUILD_DIR" -j"$(nproc)" --target station_tests
}
