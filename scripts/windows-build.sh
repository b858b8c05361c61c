#!/usr/bin/env bash
# Cross-builds visor-gcode.exe and its test executables into build-win with
# mingw-w64 (scripts/setup-windows.sh installs it).
#   bash scripts/windows-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VISOR_WIN_BUILD_DIR:-build-win}
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT

if ! cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  exit 1
fi
cmake --build "$build_dir" "$@"
