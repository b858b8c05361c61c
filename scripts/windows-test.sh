#!/usr/bin/env bash
# Runs the cross-built tests (scripts/windows-build.sh) under wine, in a
# fresh wine prefix that is removed afterwards.
#   bash scripts/windows-test.sh [extra ctest arguments]
#
# Wine gives a program a console only when one of its standard streams is a
# terminal, sized after the terminal on its standard output or error. Tests
# whose name matches VISOR_CONSOLE_TESTS need that console: they run one at a
# time inside a detached tmux session of 120 x 30, with their standard error
# on its terminal. COM1 and LPT1 are mapped to files of the prefix (see
# below). Tests whose name matches VISOR_PIPE_TESTS serve the
# program's named pipe, whose one name only one process can serve at a time:
# they run one at a time. The others run in parallel without a terminal.
# Last, scripts/windows-e2e.sh types whole runs of the form in tmux: key by
# key, then all keys in one go; scripts/windows-send-test.sh sends a file to
# a local host on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VISOR_WIN_BUILD_DIR:-build-win}
console_tests=${VISOR_CONSOLE_TESTS:-^WindowsConsole\\.}
pipe_tests=${VISOR_PIPE_TESTS:-/kernel|^KernelTransport\\.}
jobs=${VISOR_TEST_JOBS:-$(nproc)}
# A test that hangs under wine fails instead of holding up the run.
timeout=${VISOR_TEST_TIMEOUT:-300}

if [[ ! -f $build_dir/CTestTestfile.cmake ]]; then
  echo "windows-test: no tests in $build_dir; run scripts/windows-build.sh first" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-wine.XXXXXX")
export WINEPREFIX=$work/prefix VISOR_WINEPREFIX=$work/prefix
export WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES=winemenubuilder.exe=d
tmux_socket=visor-wine-$$
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$WINEPREFIX"
# A persistent server first, so that the prefix set up by wineboot stays up
# for every test instead of being started and torn down per process.
wineserver -p
wineboot -i >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log" >&2
  exit 1
}

# The ports that the device tests name lead to files of this prefix, never
# to a port of the machine: COM1 to an empty file that must stay empty (a
# serial port is refused unopened), LPT1 to nothing, a device that fails.
# The system reads the mapping when it starts, hence the restart.
mkdir -p "$work/ports"
: >"$work/ports/com1"
for port in "COM1 $work/ports/com1" "LPT1 $work/ports/lpt1-missing"; do
  wine reg add 'HKLM\Software\Wine\Ports' /v "${port%% *}" /d "${port#* }" /f >/dev/null ||
    echo "windows-test: ${port%% *} not mapped; the device tests will be skipped" >&2
done
# A server that has already gone is no failure.
wineserver -k || true
wineserver -w || true
wineserver -p
wineboot >>"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log" >&2
  exit 1
}

status=0
# Under load wine now and then fails to start a program at all (nothing
# runs, nothing is printed, in a few hundredths of a second): a test gets
# two more tries before it counts as failed. A failure of ours fails each.
retry=(--repeat until-pass:3)
ctest --test-dir "$build_dir" --output-on-failure --timeout "$timeout" -j "$jobs" \
  "${retry[@]}" -E "$console_tests|$pipe_tests" "$@" || status=$?

pipe_listing=$(ctest --test-dir "$build_dir" -N -R "$pipe_tests" "$@")
if grep -q '^ *Test *#' <<<"$pipe_listing"; then
  ctest --test-dir "$build_dir" --output-on-failure --timeout "$timeout" -j 1 \
    "${retry[@]}" -R "$pipe_tests" "$@" || status=$?
fi

# The listing is read whole: with pipefail, grep -q closing the pipe early
# would make the listing fail and skip these tests.
console_listing=$(ctest --test-dir "$build_dir" -N -R "$console_tests" "$@")
if grep -q '^ *Test *#' <<<"$console_listing"; then
  # Under tmux the tests' standard input is a terminal: wine opens a
  # console on it. ctest itself writes into a file that we show afterwards.
  log=$work/console-tests.log
  printf -v console_run '%q ' ctest --test-dir "$build_dir" --output-on-failure \
    --timeout "$timeout" "${retry[@]}" -R "$console_tests" "$@"
  tmux -L "$tmux_socket" new-session -d -x 120 -y 30 \
    "VISOR_CONSOLE_TERMINAL=\$(tty) $console_run >$(printf %q "$log") 2>&1;
     echo \$? >$(printf %q "$work/console-tests.status");
     tmux wait-for -S console-tests-done"
  tmux -L "$tmux_socket" wait-for console-tests-done
  cat "$log"
  console_status=$(cat "$work/console-tests.status" 2>/dev/null || echo 1)
  [[ $console_status == 0 ]] || status=$console_status
fi

VISOR_WIN_BUILD_DIR=$build_dir bash scripts/windows-e2e.sh || status=1
VISOR_WIN_BUILD_DIR=$build_dir bash scripts/windows-e2e.sh --at-once || status=1
VISOR_WIN_BUILD_DIR=$build_dir bash scripts/windows-send-test.sh || status=1
# Last: it restarts the wine server to map a COM port to a pseudo-terminal.
VISOR_WIN_BUILD_DIR=$build_dir bash scripts/windows-print-test.sh || status=1
exit "$status"
