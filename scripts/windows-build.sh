#!/usr/bin/env bash
# Cross-builds visor-gcode.exe and its test executables into build-win
# (VISOR_WIN_BUILD_DIR) with mingw-w64 (scripts/setup-windows.sh installs it);
# the zip is packaged from this tree.
#   bash scripts/windows-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/cross-build.sh win64 "$@"
