#!/usr/bin/env bash
# Runs a Windows executable under wine, quietly, in the prefix that
# windows-test.sh prepared (VISOR_WINEPREFIX), or else in a private one.
set -euo pipefail
export WINEDEBUG=-all
export LANG=C.UTF-8
export WINEPREFIX=${VISOR_WINEPREFIX:-${WINEPREFIX:-${TMPDIR:-/tmp}/visor-wine-$(id -u)}}
# No wine menu entries, file associations or desktop integration.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d}
# Wine sizes a program's console from a terminal on its standard output or
# error. Under ctest both are pipes, so console tests name the terminal they
# run in (windows-test.sh does) and get its size through standard error.
if [[ -n ${VISOR_CONSOLE_TERMINAL:-} ]]; then
  exec wine "$@" 2>"$VISOR_CONSOLE_TERMINAL"
fi
exec wine "$@"
