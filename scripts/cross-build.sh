#!/usr/bin/env bash
# Cross-builds the program and its test executables into an architecture's
# tree (scripts/trees.sh), configured as its package is; quiet unless
# configuring fails. scripts/windows-build.sh and scripts/arm64-build.sh name
# the architecture.
#   bash scripts/cross-build.sh ARCH [extra cmake --build arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/trees.sh

arch=$1
shift
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT

if ! configure_tree "$arch" -DBUILD_TESTING=ON >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  exit 1
fi
cmake --build "$(tree_dir "$arch")" "$@"
