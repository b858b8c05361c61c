#!/usr/bin/env bash
# The print over a pseudo-terminal against the printer simulator:
#  (p) the whole file against an instant printer: lines a second (the two
#      checking passes over the file included) and peak memory;
#  (i) against a printer that takes 10 ms a line: the program's share of
#      one core over a minute of printing, after its first 10 s.
# Usage: print_bench.sh BUILD_DIR
# VISOR_PRINT_BENCH_LINES=N prints only the file's first N lines in (p).
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
mkdir locks
export VISOR_SERIAL_LOCK_DIR="$work/locks"
# The prints' journals stay here too, out of the user's own state folder.
export XDG_STATE_HOME="$work/state"
"$build/visor-gcode" --calibration 0 --temperature 200 --speed 230 --output visor.g 2>/dev/null
if [ -n "${VISOR_PRINT_BENCH_LINES:-}" ]; then
  head -n "$VISOR_PRINT_BENCH_LINES" visor.g >part.g
  mv part.g visor.g
fi
lines=$(wc -l <visor.g)

start_simulator() {
  rm -f port.txt
  "$build/printer-sim" --heating-ms 0 --reset-ms 0 "$@" >port.txt &
  for _ in $(seq 200); do [ -s port.txt ] && break; sleep 0.05; done
  head -n 1 port.txt
}

port=$(start_simulator)
begin=$(date +%s.%N)
/usr/bin/time -f '%M' -o peak.txt "$build/visor-gcode" --print "$port" --from visor.g 2>/dev/null
end=$(date +%s.%N)
wait
seconds=$(echo "$end - $begin" | bc -l)
printf '(p) instant printer: %d lines in %.2f s: %.0f lines/s, peak memory %.1f MiB\n' \
  "$lines" "$seconds" "$(echo "$lines / $seconds" | bc -l)" "$(echo "$(cat peak.txt) / 1024" | bc -l)"

port=$(start_simulator --line-ms 10)
"$build/visor-gcode" --print "$port" --from visor.g 2>/dev/null &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 10
first=$(ticks)
sleep 60
last=$(ticks)
kill -TERM "$pid"
wait "$pid" || true
hz=$(getconf CLK_TCK)
printf '(i) printer at 10 ms a line: %.2f %% of one core over 60 s\n' \
  "$(echo "($last - $first) * 100 / $hz / 60" | bc -l)"
