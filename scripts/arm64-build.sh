#!/usr/bin/env bash
# Cross-builds visor-gcode and its test executables for arm64 Linux into
# build-arm64 (VISOR_ARM64_BUILD_DIR) with Debian's aarch64 toolchain and
# the arm64 package's flags (scripts/setup-package.sh installs the toolchain).
#   bash scripts/arm64-build.sh [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/cross-build.sh arm64 "$@"
