#!/usr/bin/env bash
# Installs what scripts/package.sh and the arm64 build need on Debian 12, as
# root, only what is missing: the aarch64 cross toolchain with Debian's arm64
# ncurses and C++ runtime (multiarch), qemu-user to run its tests, lintian to
# check the packages. The Windows cross toolchain comes from scripts/setup-windows.sh.
set -euo pipefail

# dpkg-dev: dpkg-shlibdeps, which CPack runs to compute Depends.
# groff-base and man-db: the manual rendered as text and checked with man.
packages=(
  g++-aarch64-linux-gnu
  libncurses-dev:arm64
  libcurl4-openssl-dev:arm64
  libstdc++6:arm64
  qemu-user
  lintian
  dpkg-dev
  groff-base
  man-db
  cmake
  ninja-build
  googletest
)

# An armhf tree, where that architecture is set up, sends too.
if dpkg --print-foreign-architectures | grep -qx armhf; then
  packages+=(libcurl4-openssl-dev:armhf)
fi

have_arm64=false
if [[ $(dpkg --print-architecture) == arm64 ]] ||
    dpkg --print-foreign-architectures | grep -qx arm64; then
  have_arm64=true
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  # Triggers still to run (man-db's, say) leave a package usable.
  [[ $status == installed || $status == triggers-* ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)) && $have_arm64; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup-package: run as root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# Other installs may hold dpkg's lock for a while: wait for it.
apt_get() { apt-get -o DPkg::Lock::Timeout=600 "$@"; }
install_quietly() {
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

refreshed=false
if ! $have_arm64; then
  echo "setup-package: adding the arm64 architecture for its libraries"
  dpkg --add-architecture arm64
  apt_get update -qq >/dev/null
  refreshed=true
fi
echo "setup-package: installing ${missing[*]}"
# The package lists may be stale: refresh them once and try again.
if ! install_quietly 2>/dev/null; then
  $refreshed && { install_quietly; exit 0; }
  apt_get update -qq >/dev/null
  install_quietly
fi
