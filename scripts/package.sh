#!/usr/bin/env bash
# Builds the packages from fresh trees into dist/, through CPack:
#   visor-gcode_<version>_amd64.deb, visor-gcode_<version>_arm64.deb,
#   visor-gcode_<version>_armhf.deb, visor-gcode-<version>-win64.zip
# and checks each Debian package with lintian.
#   bash scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-package.sh
bash scripts/setup-windows.sh

jobs=${VISOR_JOBS:-$(nproc)}
trees=build-package
rm -rf "$trees" dist
mkdir -p "$trees" dist

# Debian's own compiler flags for its packages (hardening included), less its
# optimisation and debug information: the build type gives those.
debian_flags() {
  local arch=$1 cppflags cxxflags
  export DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all
  export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  cxxflags=$(dpkg-buildflags --get CXXFLAGS)
  debian_cmake_flags=("-DCMAKE_CXX_FLAGS=$cppflags $cxxflags"
                      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
  unset DEB_HOST_ARCH DEB_BUILD_MAINT_OPTIONS DEB_CXXFLAGS_MAINT_STRIP
}

# package TREE [cmake arguments]: configures and builds TREE without its
# tests, and lets CPack put the package in dist/.
package() {
  local tree=$trees/$1; shift
  echo "== package: $tree"
  local log=$tree.log
  if ! { cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" &&
         cmake --build "$tree" -j "$jobs" &&
         (cd "$tree" && cpack -B "$PWD/cpack"); } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  find "$tree/cpack" -maxdepth 1 \( -name '*.deb' -o -name '*.zip' \) -exec mv -t dist {} +
}

debian_flags amd64
package amd64 "${debian_cmake_flags[@]}"
debian_flags arm64
package arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" "${debian_cmake_flags[@]}"
debian_flags armhf
package armhf -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/arm-linux-gnueabihf.cmake" "${debian_cmake_flags[@]}"
package win64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"

status=0
for deb in dist/*.deb; do
  echo "== lintian $deb"
  # lintian says that it would rather not run as root; the check is the same.
  lintian --fail-on error,warning --display-info "$deb" 2> >(grep -v 'root privileges' >&2) ||
    status=1
done
ls -l dist
exit "$status"
