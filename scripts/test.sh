#!/usr/bin/env bash
# Builds and runs every test: the optimised tree, the threaded modules under
# ThreadSanitizer, everything under AddressSanitizer and UBSan, the Windows
# build under wine, the arm64 build under qemu, and the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

jobs=$(nproc)

run_tree() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

# ThreadSanitizer needs a predictable address space on recent kernels.
tsan_wrapper=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  tsan_wrapper=(setarch "$(uname -m)" -R)
fi

run_tree build -DCMAKE_BUILD_TYPE=Release

# The threaded modules: the channel, its transports, the generator.
echo "== build-tsan"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVISOR_SANITIZE=thread "-DVISOR_TEST_MODULES=channel;platform;toolpath" >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${tsan_wrapper[@]}" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  run_tree build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISOR_SANITIZE=address,undefined

# The same sources cross-built for Windows, their tests run under wine.
echo "== build-win"
bash scripts/setup-windows.sh
bash scripts/windows-build.sh
bash scripts/windows-test.sh

# The same sources cross-built for arm64 Linux, their tests run under qemu.
echo "== build-arm64"
bash scripts/setup-package.sh
bash scripts/arm64-build.sh -j "$jobs"
bash scripts/arm64-test.sh

# The packages, built from fresh trees, then installed or unpacked and run.
echo "== packages"
bash scripts/package.sh
bash scripts/package-test.sh

# Sending to a real printer host: Moonraker, in a private network namespace.
echo "== moonraker"; bash scripts/moonraker-test.sh build
