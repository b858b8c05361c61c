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
# The build's progress, a line a step with its share done ("[ 40% 32/80]
# Building ..."), on standard error so that standard output is the
# program's alone; nothing when the program is up to date.
NINJA_STATUS='[%p %f/%t] ' cmake --build "$root/build" --target visor-gcode 2>&1 |
  { grep -v -e '^ninja: no work to do' -e '\] Re-checking globbed directories' >&2 || true; }
exec "$root/build/visor-gcode" "$@"
