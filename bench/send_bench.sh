#!/usr/bin/env bash
# The upload beside curl's: the known file (63.6 MB) sent to a real
# Moonraker on loopback (scripts/with-moonraker.sh) by the program
# (--send URL --from FILE, its kind asked as usual) and by
# `curl -F file=@FILE` to the same server, in turn, N runs each; the median
# of each and their ratio. Goal: at most 1.1.
#   bash bench/send_bench.sh [--runs N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=7
build=build
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "send_bench: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ ${VISOR_MOONRAKER_KEY:-} == "" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target visor-gcode >/dev/null
  exec bash scripts/with-moonraker.sh --build "$build" bash "$PWD/bench/send_bench.sh" --runs "$runs"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$VISOR_EXE" --calibration 0 --temperature 200 --speed 230 --no-summary 2>/dev/null
bytes=$(stat -c %s rodeza0.g)
url=http://127.0.0.1:7125

# Seconds (microseconds kept) that the command took; it must succeed.
timed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>>errors || { echo "send_bench: failed: $*" >&2; tail -n 5 errors >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

echo "rodeza0.g ($bytes bytes) to Moonraker on loopback, $runs runs each, in turn"
for i in $(seq 1 "$runs"); do
  ours=$(VISOR_API_KEY=$VISOR_MOONRAKER_KEY timed "$VISOR_EXE" --send "$url" --from rodeza0.g)
  theirs=$(timed curl -sS -f -o /dev/null -H "X-Api-Key: $VISOR_MOONRAKER_KEY" \
    -F file=@rodeza0.g "$url/server/files/upload")
  echo "$ours" >>ours.txt
  echo "$theirs" >>curl.txt
  echo "  run $i: visor-gcode $ours s, curl -F $theirs s"
done
median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
ours=$(median ours.txt)
theirs=$(median curl.txt)
awk -v a="$ours" -v b="$theirs" -v bytes="$bytes" 'BEGIN {
  printf "median: visor-gcode --send %.3f s (%.0f MB/s), curl -F %.3f s (%.0f MB/s); ratio %.2f (goal <= 1.1)\n",
         a, bytes / a / 1e6, b, bytes / b / 1e6, a / b }'
