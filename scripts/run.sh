#!/usr/bin/env bash
# Builds the program and starts it with the given arguments (none: the form).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target visor-gcode >/dev/null
exec "$root/build/visor-gcode" "$@"
