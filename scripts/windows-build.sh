#!/usr/bin/env bash
# Cross-builds visor-gcode.exe and its test executables into build-win with
# mingw-w64 (scripts/setup-windows.sh installs it).
#   bash scripts/windows-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/cross-build.sh cmake/mingw-w64-x86_64.cmake "${VISOR_WIN_BUILD_DIR:-build-win}" "$@"
