#!/usr/bin/env bash
# Installs what scripts/package.sh and the ARM builds need on Debian 12, only
# what is missing (scripts/install-missing.sh): the aarch64 and armhf cross
# toolchains with Debian's ncurses and C++ runtime of each (multiarch),
# qemu-user to run their programs, lintian to check the packages. The
# Windows cross toolchain comes from scripts/setup-windows.sh.
set -euo pipefail

# dpkg-dev: dpkg-shlibdeps, which CPack runs to compute Depends.
# groff-base and man-db: the manual rendered as text and checked with man.
# nlohmann-json3-dev: headers only, the same for every architecture.
exec bash "$(dirname "$0")/install-missing.sh" \
  g++-aarch64-linux-gnu libncurses-dev:arm64 libstdc++6:arm64 libcurl4-openssl-dev:arm64 \
  g++-arm-linux-gnueabihf libncurses-dev:armhf libstdc++6:armhf libcurl4-openssl-dev:armhf \
  qemu-user lintian dpkg-dev groff-base man-db cmake ninja-build googletest nlohmann-json3-dev
