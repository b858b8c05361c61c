#!/usr/bin/env bash
# Cross-builds visor-gcode and its test executables for arm64 Linux into
# build-arm64 with Debian's aarch64 toolchain (scripts/setup-package.sh
# installs it).
#   bash scripts/arm64-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VISOR_ARM64_BUILD_DIR:-build-arm64}
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT

if ! cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  exit 1
fi
cmake --build "$build_dir" "$@"
