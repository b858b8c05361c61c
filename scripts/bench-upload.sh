#!/usr/bin/env bash
# The upload's benchmark: the known file (63.6 MB) sent to a real Moonraker
# on loopback (scripts/with-moonraker.sh), N runs; the median time and the
# peak resident memory of the program. Goals: under 2 s, at most 8 MiB.
#   bash scripts/bench-upload.sh [--runs N]     (scripts/bench.sh --upload)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [[ ${1:-} == --runs ]]; then runs=$2; fi
if [[ ${VISOR_MOONRAKER_KEY:-} == "" ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target visor-gcode >/dev/null
  exec bash scripts/with-moonraker.sh --build build bash "$PWD/scripts/bench-upload.sh" --runs "$runs"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$VISOR_EXE" --calibration 0 --temperature 200 --speed 230 --no-summary 2>/dev/null
echo "upload of rodeza0.g ($(stat -c %s rodeza0.g) bytes) to Moonraker on loopback, $runs runs"
for i in $(seq 1 "$runs"); do
  VISOR_API_KEY=$VISOR_MOONRAKER_KEY /usr/bin/time -f "%e %M" -o "time.$i" \
    "$VISOR_EXE" --send http://127.0.0.1:7125 --host-kind moonraker --from rodeza0.g 2>/dev/null
  read -r seconds kib <"time.$i"
  echo "  run $i: $seconds s, peak $kib KiB"
done
bytes=$(stat -c %s rodeza0.g)
cat time.* | sort -n | awk -v n="$runs" -v bytes="$bytes" '
  { t[NR] = $1; if ($2 > peak) peak = $2 }
  END { printf "median %.2f s, %.1f MB/s; peak resident %.2f MiB (goals: < 2 s, <= 8 MiB)\n",
        t[int((n + 1) / 2)], bytes / t[int((n + 1) / 2)] / 1e6, peak / 1024 }'
