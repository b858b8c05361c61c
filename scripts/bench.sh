#!/usr/bin/env bash
# Builds the optimised tree and runs the side-by-side benchmark.
# Extra arguments go to visor-bench (--runs N, --kernel, --form, --placement).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target visor-gcode visor-bench >/dev/null
exec "$root/build/visor-bench" "$@"
