#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under wine need, on
# Debian 12, as root. Installs only the packages that are missing.
set -euo pipefail

# The -posix compiler: the win32-threads one has no std::mutex or std::thread.
# wine64 gives the 64-bit loader that the `wine` command starts.
packages=(
  g++-mingw-w64-x86-64-posix
  wine
  wine64
  tmux
  googletest
  cmake
  ninja-build
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup-windows: run as root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
install_quietly() {
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
echo "setup-windows: installing ${missing[*]}"
# The package lists may be missing or stale: refresh them once and try again.
if ! install_quietly 2>/dev/null; then
  apt-get update -qq >/dev/null
  install_quietly
fi
