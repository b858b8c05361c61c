#!/usr/bin/env bash
# Cross-builds visor-gcode and its test executables for arm64 Linux into
# build-arm64 with Debian's aarch64 toolchain (scripts/setup-package.sh
# installs it).
#   bash scripts/arm64-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/cross-build.sh cmake/aarch64-linux-gnu.cmake "${VISOR_ARM64_BUILD_DIR:-build-arm64}" "$@"
