#!/usr/bin/env bash
# Builds the packages into dist/, through CPack, each from its
# architecture's tree (scripts/trees.sh: build, build-arm64, build-armhf,
# build-win), configured as the package wants it; trees that the tests
# built are up to date and only packaged:
#   visor-gcode_<version>_amd64.deb, visor-gcode_<version>_arm64.deb,
#   visor-gcode_<version>_armhf.deb, visor-gcode-<version>-win64.zip
# and checks each Debian package with lintian. It needs no GoogleTest: a
# fresh tree is configured without the tests.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/trees.sh

bash scripts/setup-deps.sh build
bash scripts/setup-package.sh
bash scripts/setup-windows.sh

jobs=${VISOR_JOBS:-$(nproc)}
rm -rf dist
mkdir -p dist

# package ARCH: configures and builds the tree, and lets CPack put the
# package in dist/.
package() {
  local arch=$1 tree
  tree=$(tree_dir "$arch")
  echo "== package: $arch from $tree"
  mkdir -p "$tree"
  local log=$tree/package.log
  rm -rf "$tree/cpack"
  if ! { configure_tree "$arch" &&
         cmake --build "$tree" -j "$jobs" &&
         (cd "$tree" && cpack -B "$PWD/cpack"); } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  find "$tree/cpack" -maxdepth 1 \( -name '*.deb' -o -name '*.zip' \) -exec mv -t dist {} +
}

for arch in amd64 arm64 armhf win64; do package "$arch"; done

status=0
for deb in dist/*.deb; do
  echo "== lintian $deb"
  # lintian says that it would rather not run as root; the check is the same.
  lintian --fail-on error,warning --display-info "$deb" 2> >(grep -v 'root privileges' >&2) ||
    status=1
done
ls -l dist
exit "$status"
