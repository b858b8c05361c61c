#!/usr/bin/env bash
# Installs what is missing on Debian 12 (scripts/install-missing.sh):
#   bash scripts/setup-deps.sh build   what building and running the program needs
#   bash scripts/setup-deps.sh [test]  that, and what the tests need: GoogleTest,
#                                      tmux for the form's tests, the French
#                                      locale that they run under
set -euo pipefail
here=$(dirname "$0")

# libcurl: the sending to printer hosts (its headers; the library is loaded at run time).
# nlohmann-json3-dev: JSON, read from the hosts and written by --json (headers
# only, nothing to load at run time; the same package serves every tree).
build_packages=(g++ cmake ninja-build libncurses-dev libcurl4-openssl-dev nlohmann-json3-dev)
# acl and attr: the tests set ACLs and extended attributes on replaced files.
# python3: the local printer host of the tests of the sending.
# dpkg-dev: dpkg-buildflags, the package's flags that the tested tree is built with.
test_packages=(libgtest-dev tmux locales acl attr python3 dpkg-dev)

case ${1:-test} in
  build) bash "$here/install-missing.sh" "${build_packages[@]}"; exit 0 ;;
  test) bash "$here/install-missing.sh" "${build_packages[@]}" "${test_packages[@]}" ;;
  *) echo "setup-deps: build or test, not \"$1\"" >&2; exit 2 ;;
esac

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo -- "$@"; fi
}
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  echo "setup: generating fr_FR.UTF-8"
  if ! grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi
