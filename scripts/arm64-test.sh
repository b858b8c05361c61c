#!/usr/bin/env bash
# Runs the arm64 tests (scripts/arm64-build.sh) under qemu-user: ctest starts
# each test executable through the tree's emulator, and the tests that start
# the program start it through build-arm64/visor-gcode-emulated.
#   bash scripts/arm64-test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VISOR_ARM64_BUILD_DIR:-build-arm64}
jobs=${VISOR_TEST_JOBS:-$(nproc)}

if [[ ! -f $build_dir/CTestTestfile.cmake ]]; then
  echo "arm64-test: no tests in $build_dir; run scripts/arm64-build.sh first" >&2
  exit 1
fi

# Emulated code runs a few times slower: the same generous limit as natively.
exec ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
