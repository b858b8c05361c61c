#!/usr/bin/env bash
# Cross-builds the program and its test executables with a toolchain file;
# quiet unless configuring fails. scripts/windows-build.sh and
# scripts/arm64-build.sh name the toolchain and the tree.
#   bash scripts/cross-build.sh TOOLCHAIN-FILE BUILD-DIR [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

toolchain=$1 build_dir=$2
shift 2
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT

if ! cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" -DBUILD_TESTING=ON \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  exit 1
fi
cmake --build "$build_dir" "$@"
