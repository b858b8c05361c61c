#!/usr/bin/env bash
# Builds the optimised tree and runs the side-by-side benchmark.
# Extra arguments go to visor-bench (--runs N, --kernel, --form, --placement);
# --upload [--runs N] times the sending to a real Moonraker instead;
# --send-vs-curl [--runs N] the same sending beside curl -F, in one run.
# --print instead times printing against the simulator (bench/print_bench.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ ${1:-} == --upload ]]; then exec bash "$root/scripts/bench-upload.sh" "${@:2}"; fi
if [[ ${1:-} == --send-vs-curl ]]; then exec bash "$root/bench/send_bench.sh" "${@:2}"; fi
bash "$root/scripts/setup-deps.sh"
# The tested tree, as its package is built (printer-sim, which --print
# drives, is one of the tests' programs).
(cd "$root" && source scripts/trees.sh && configure_tree amd64 -DBUILD_TESTING=ON >/dev/null)
if [ "${1:-}" = "--print" ]; then
  cmake --build "$root/build" --target visor-gcode printer-sim >/dev/null
  exec bash "$root/bench/print_bench.sh" "$root/build"
fi
cmake --build "$root/build" --target visor-gcode visor-bench >/dev/null
exec "$root/build/visor-bench" "$@"
