#!/usr/bin/env bash
# Installs, on Debian 12, those of the named packages that are missing, and
# nothing when none is. Every set-up script goes through here. As root it
# runs apt-get itself; another user needs sudo, which is then asked for the
# install only. A package of another architecture (libncurses-dev:armhf)
# adds that architecture to dpkg first.
#   bash scripts/install-missing.sh [--quiet] PACKAGE...
set -euo pipefail

say=true
if [[ ${1:-} == --quiet ]]; then say=false; shift; fi

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo -- "$@"
  else
    echo "install-missing: il faut être root, ou avoir sudo, pour installer : ${missing[*]}" >&2
    exit 1
  fi
}

native=$(dpkg --print-architecture)
missing=() architectures=()
for package in "$@"; do
  # One line per installed architecture of the name; without one named, the
  # machine's own or "all" counts. Triggers still to run (man-db's, say)
  # leave a package usable.
  if dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$package" 2>/dev/null |
      awk -v named="${package#"${package%:*}"}" -v native="$native" '
        ($1 == "installed" || $1 ~ /^triggers-/) &&
        (named != "" || $2 == native || $2 == "all") { found = 1 }
        END { exit !found }'; then
    continue
  fi
  missing+=("$package")
  if [[ $package == *:* ]]; then
    arch=${package##*:}
    if [[ $arch != "$native" && $arch != all ]] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      architectures+=("$arch")
    fi
  fi
done
((${#missing[@]} == 0)) && exit 0

# Other installs may hold dpkg's lock for a while: wait for it.
apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

refreshed=false
for arch in $(printf '%s\n' "${architectures[@]}" | sort -u); do
  echo "install-missing: ajout de l'architecture $arch (ses bibliothèques)"
  as_root dpkg --add-architecture "$arch"
  refreshed=true
done
$refreshed && apt_get update -qq >/dev/null

$say && echo "install-missing: installation de ${missing[*]}"
install_quietly() { apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
# The package lists may be missing or stale: refresh them once and try again.
if ! install_quietly 2>/dev/null; then
  if $refreshed; then install_quietly; exit 0; fi
  apt_get update -qq >/dev/null
  install_quietly
fi
