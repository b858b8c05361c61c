#!/usr/bin/env bash
# Installs, on Debian 12, those of the named packages that are missing, and
# nothing when none is. Every set-up script goes through here. As root it
# runs apt-get itself; another user needs sudo, which is then asked for the
# install only. A package of another architecture (libncurses-dev:armhf)
# adds that architecture to dpkg first.
# It says what it installs and how much first, then shows apt's progress,
# all on standard error: scripts/run.sh keeps standard output for the program.
#   bash scripts/install-missing.sh PACKAGE...
set -euo pipefail
exec 1>&2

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
refresh() {
  echo "install-missing: mise à jour de la liste des paquets"
  apt_get update -qq
  refreshed=true
}

refreshed=false
for arch in $(printf '%s\n' "${architectures[@]}" | sort -u); do
  echo "install-missing: ajout de l'architecture $arch (ses bibliothèques)"
  as_root dpkg --add-architecture "$arch"
done
((${#architectures[@]} == 0)) || refresh

# What apt would fetch, asked without root: the packages with what they
# bring, the download and the space on disk. Missing or stale package lists
# fail here: refresh them once.
plan() {
  LC_ALL=C apt-get install --print-uris -y --no-install-recommends "${missing[@]}" 2>&1
}
if ! summary=$(plan); then
  if $refreshed; then echo "$summary"; exit 1; fi
  refresh
  summary=$(plan) || { echo "$summary"; exit 1; }
fi
count=$(sed -n 's/.* \([0-9]\+\) newly installed.*/\1/p' <<<"$summary")
download=$(sed -n 's|^Need to get \([^/ ]* [^/ ]*\).*|\1|p' <<<"$summary")
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space.*/\1/p' <<<"$summary")
echo "install-missing: installation de ${missing[*]}"
echo "install-missing: ${count:-?} paquets avec leurs dépendances :" \
  "${download:-0 B} à télécharger, ${disk:-0 B} sur le disque"

# apt's own progress: dpkg's bar on a terminal, a line a step in a log.
progress=(-q)
[[ -t 1 ]] && progress=(-o Dpkg::Progress-Fancy=1)
install() { apt_get install -y --no-install-recommends "${progress[@]}" "${missing[@]}"; }
# Lists older than the mirror fetch files it no longer has: refresh once.
if ! install; then
  $refreshed && exit 1
  refresh
  install
fi
