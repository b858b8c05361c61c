#!/usr/bin/env bash
# Builds the program and starts it with the given arguments (none: the form).
# Installs only what building and running need; the first build takes a
# while, and shows how far it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup-deps.sh" build
if [[ ! -f $root/build/build.ninja ]]; then
  echo "run: configuration de build/" >&2
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
fi
# Ninja's own progress ([12/80] ...) on standard error, so that standard
# output is the program's alone; nothing when the program is up to date.
if cmake --build "$root/build" --target visor-gcode -- -n | grep -qE '^\[[0-9]+/[0-9]+\] (Building|Linking)'; then
  echo "run: construction de build/visor-gcode" >&2
  cmake --build "$root/build" --target visor-gcode >&2
fi
exec "$root/build/visor-gcode" "$@"
