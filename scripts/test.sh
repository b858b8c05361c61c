#!/usr/bin/env bash
# The tests.
#   bash scripts/test.sh          the quick loop: the optimised tree and its tests
#   bash scripts/test.sh --all    the whole matrix, step by step (see steps below)
#   bash scripts/test.sh --all STEP...   only the named steps of the matrix
# Each step runs in its own subshell; a failed step does not stop the ones
# after it. A step that exits 77 could not run here and is skipped (the
# moonraker step without its server, outside CI). A results list ends the
# run, which fails if any step failed.
# VISOR_JOBS sets the parallel jobs of builds and tests (default: nproc).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/trees.sh

jobs=${VISOR_JOBS:-$(nproc)}
export VISOR_TEST_JOBS=$jobs

# An instrumented tree, with its tests (asked for each time: a cached
# BUILD_TESTING=OFF would hide them). It builds only the tests and what they
# start: the benchmarks measure the optimised program, not this one.
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" --target tests/all
}

run_ctest() {
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

# The amd64 tree, built as its package is (scripts/trees.sh).
step_build() {
  bash scripts/setup-deps.sh &&
    configure_tree amd64 -DBUILD_TESTING=ON >/dev/null &&
    cmake --build "$(tree_dir amd64)" -j "$jobs" &&
    run_ctest "$(tree_dir amd64)"
}

# The threaded modules (the channel, the placement, the platform, the generator) under
# ThreadSanitizer, which needs a predictable address space on recent kernels.
step_tsan() {
  local wrapper=()
  if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    wrapper=(setarch "$(uname -m)" -R)
  fi
  bash scripts/setup-deps.sh &&
    configure_and_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVISOR_SANITIZE=thread "-DVISOR_TEST_MODULES=channel;placement;platform;toolpath" &&
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${wrapper[@]}" \
      ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600
}

# Every test under AddressSanitizer and UBSan.
step_asan() {
  bash scripts/setup-deps.sh &&
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVISOR_SANITIZE=address,undefined &&
    ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" run_ctest build-asan
}

# The same sources cross-built for Windows, every test run under wine.
step_win() {
  bash scripts/setup-windows.sh &&
    bash scripts/windows-build.sh -j "$jobs" &&
    bash scripts/windows-test.sh
}

# The same sources cross-built for arm64 Linux, run under qemu-user. The
# end-to-end tests (label e2e) are left out: emulated on a loaded machine
# they measure the machine, and the native trees run them.
step_arm64() {
  bash scripts/setup-package.sh &&
    bash scripts/arm64-build.sh -j "$jobs" &&
    bash scripts/arm64-test.sh -LE e2e
}

# The packages, built from fresh trees, then installed or unpacked and run.
step_packages() {
  bash scripts/package.sh &&
    bash scripts/package-test.sh
}

# Sending to a real printer host: Moonraker, in a private network namespace,
# with the optimised tree's program. Skipped without the server, but in CI.
step_moonraker() {
  bash scripts/moonraker-test.sh build
}

# The matrix, in order: one line per step, its name and the command it runs
# (a function above, or any command line).
steps=(
  "build     step_build"
  "moonraker step_moonraker"
  "tsan      step_tsan"
  "asan      step_asan"
  "win       step_win"
  "arm64     step_arm64"
  "packages  step_packages"
)

step_names() { local entry; for entry in "${steps[@]}"; do echo "${entry%% *}"; done; }

step_command() {
  local entry
  for entry in "${steps[@]}"; do
    if [[ ${entry%% *} == "$1" ]]; then
      echo "${entry#* }"
      return 0
    fi
  done
  return 1
}

run_steps() {
  local step command started status results=() failed=0
  for step in "$@"; do
    if ! step_command "$step" >/dev/null; then
      echo "test: no step \"$step\" (steps: $(step_names | paste -sd ' '))" >&2
      return 2
    fi
  done
  for step in "$@"; do
    command=$(step_command "$step")
    echo "== $step"
    started=$SECONDS
    (set -e; eval "$command")
    status=$?
    if ((status == 0)); then
      results+=("ok  $step  ($((SECONDS - started)) s)")
    elif ((status == 77)); then
      results+=("skipped  $step  (it says why above)")
    else
      results+=("FAILED  $step  ($((SECONDS - started)) s, status $status)")
      failed=1
    fi
  done
  echo "== results"
  printf '%s\n' "${results[@]}"
  return "$failed"
}

case ${1:-} in
  "") run_steps build ;;
  --all)
    shift
    if (($# > 0)); then run_steps "$@"; else mapfile -t names < <(step_names); run_steps "${names[@]}"; fi
    ;;
  *)
    echo "usage: scripts/test.sh [--all [STEP...]]" >&2
    exit 2
    ;;
esac
