#!/usr/bin/env bash
# Checks the packages that scripts/package.sh left in dist/, where they will
# run: the amd64 .deb installed with `apt install ./FILE` into a fresh
# Debian 12 root (debootstrap) and run there; each ARM .deb unpacked into a
# Debian 12 root of its architecture and run under qemu-user (armhf held to
# a Cortex-A7, the Raspberry Pi 2's processor); the zip unpacked and its
# .exe run under wine in a private prefix. Each must print its version and
# write the known file for 0/200/230. Last it prints each package with its
# size, its Depends, its Recommends and where it ran.
#   bash scripts/package-test.sh
# The Debian roots are made once and kept under build-roots/ (set
# VISOR_ROOTS_DIR to put them elsewhere; remove it for fresh ones). Making
# and entering them needs root: another user's run asks sudo for that only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-missing.sh debootstrap debian-archive-keyring qemu-user \
  dpkg-dev man-db groff-base binutils wine wine64

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo -- "$@"; fi
}

source scripts/known-file.sh
source scripts/trees.sh
expected_sha256=$(known_file_value sha256)
amd64_tree=$(tree_dir amd64)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$amd64_tree/CMakeCache.txt" 2>/dev/null || true)
if [[ -z $version ]]; then
  echo "package-test: FAIL: no $amd64_tree/CMakeCache.txt; run scripts/package.sh first"
  exit 1
fi
win_zip=dist/visor-gcode-${version}-win64.zip
suite=bookworm
mirror=${VISOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
roots=${VISOR_ROOTS_DIR:-$root/build-roots}

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-package.XXXXXX")
export VISOR_WINEPREFIX=$work/wine
cleanup() {
  if [[ -d $VISOR_WINEPREFIX ]]; then
    WINEPREFIX=$VISOR_WINEPREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$VISOR_WINEPREFIX wineserver -w 2>/dev/null || true
  fi
  # The installed root belongs to root.
  [[ -d $work/amd64-root ]] && as_root rm -rf "$work/amd64-root"
  rm -rf "$work"
}
trap cleanup EXIT

# Every verdict also goes to a log, which counts them at the end: the
# emulated runs, which take longest, go side by side in subshells.
verdicts=$work/verdicts
: >"$verdicts"
failed=0
fail() { echo "package-test: FAIL: $*" | tee -a "$verdicts"; failed=$((failed + 1)); }
pass() { echo "package-test: PASS: $*" | tee -a "$verdicts"; }
declare -A ran_on=()

deb_of() { echo "dist/visor-gcode_${version}_$1.deb"; }

# The names in a package's Depends, without versions or alternatives.
depends_names() {
  dpkg-deb -f "$1" Depends | tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*)//' -e 's/ //g' | grep .
}

# make_root ARCH: a Debian 12 root of ARCH under $roots, made once. The
# machine's own architecture gets a whole minimal system; another one is
# unpacked only (debootstrap --foreign: its second stage would need to run
# its programs), with the libraries that the package depends on.
make_root() {
  local arch=$1 target=$roots/$1 log=$work/debootstrap-$1.log
  [[ -f $target/.visor-root-complete ]] && return 0
  as_root rm -rf "$target" "$target.new"
  mkdir -p "$roots"
  if [[ $arch == $(dpkg --print-architecture) ]]; then
    as_root debootstrap --variant=minbase "$suite" "$target.new" "$mirror" >"$log" 2>&1 ||
      { cat "$log"; return 1; }
  else
    local include
    include=$(depends_names "$(deb_of "$arch")" | paste -sd,)
    as_root debootstrap --foreign --arch="$arch" --variant=minbase --include="$include" \
      "$suite" "$target.new" "$mirror" >"$log" 2>&1 || { cat "$log"; return 1; }
    # The first stage unpacks only the required packages: unpack the others.
    local name deb
    for name in ${include//,/ }; do
      for deb in "$target.new"/var/cache/apt/archives/"${name}"_*.deb; do
        [[ -f $deb ]] && as_root dpkg-deb -x "$deb" "$target.new"
      done
    done
  fi
  as_root touch "$target.new/.visor-root-complete"
  as_root mv "$target.new" "$target"
}

# check_runs NAME RUN-DIR COMMAND...: the program prints its version in the
# GNU form, and started in the empty RUN-DIR writes rodeza0.g for 0/200/230
# and nothing else.
check_runs() {
  local name=$1 run_dir=$2; shift 2
  local said sha256 started=$SECONDS
  said=$("$@" --version | tr -d '\r') || { fail "$name: --version exits $?"; return; }
  [[ $(head -n 1 <<<"$said") == "visor-gcode $version" && $said == *GPLv3+* ]] ||
    { fail "$name: --version says \"$said\""; return; }
  if ! (cd "$run_dir" && "$@" --calibration 0 --temperature 200 --speed 230 2>"$work/$name.err"); then
    fail "$name: the command-line run failed: $(cat "$work/$name.err")"
    return
  fi
  [[ $(ls -A "$run_dir") == rodeza0.g ]] || { fail "$name: the directory holds $(ls -A "$run_dir")"; return; }
  sha256=$(sha256sum "$run_dir/rodeza0.g" | cut -d' ' -f1)
  rm -f "$run_dir/rodeza0.g" 2>/dev/null || as_root rm -f "$run_dir/rodeza0.g"
  [[ $sha256 == "$expected_sha256" ]] || { fail "$name: rodeza0.g has sha256 $sha256"; return; }
  pass "$name: $(head -n 1 <<<"$said"), the known rodeza0.g ($((SECONDS - started)) s)"
}

# check_deb ARCH: the package's fields and files.
check_deb() {
  local arch=$1 deb field listing failed_before=$failed
  deb=$(deb_of "$arch")
  [[ -f $deb ]] || { fail "no $deb"; return 1; }
  dpkg-deb --info "$deb" >/dev/null || { fail "$deb: dpkg-deb cannot read it"; return 1; }
  for field in "Package:visor-gcode" "Version:$version" "Architecture:$arch" \
               "Section:misc" "Priority:optional"; do
    [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] || fail "$deb: ${field%%:*} is not ${field#*:}"
  done
  # Computed from the binary: the C and ncurses libraries at least.
  field=$(dpkg-deb -f "$deb" Depends)
  [[ $field == *libc6* && $field == *libncursesw6* ]] || fail "$deb: Depends is \"$field\""
  # libcurl serves the sending only: recommended, not depended on.
  [[ $field != *libcurl* ]] || fail "$deb: Depends names libcurl: \"$field\""
  field=$(dpkg-deb -f "$deb" Recommends)
  [[ $field == libcurl4* ]] || fail "$deb: Recommends is \"$field\""
  listing=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
  for file in ./usr/bin/visor-gcode ./usr/share/man/man1/visor-gcode.1.gz \
              ./usr/share/doc/visor-gcode/README ./usr/share/doc/visor-gcode/copyright \
              ./usr/share/doc/visor-gcode/changelog.gz; do
    grep -qxF -- "$file" <<<"$listing" || fail "$deb: no $file"
  done
  grep -q 'README\.md$' <<<"$listing" && fail "$deb: carries the developers' README"
  field=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/visor-gcode/copyright)
  grep -qx 'License: GPL-3+' <<<"$field" || fail "$deb: the copyright file does not say GPL-3+"
  grep -q 'Niels Lohmann' <<<"$field" || fail "$deb: the copyright file lacks nlohmann-json's notice"
  ((failed == failed_before)) && pass "$deb: dpkg-deb reads it; its fields and files"
  return 0
}

# The roots side by side: fetching them is most of the time.
declare -A root_status=()
for arch in amd64 arm64 armhf; do
  [[ -f $(deb_of "$arch") ]] || continue
  make_root "$arch" & root_status[$arch]=$!
done
for arch in "${!root_status[@]}"; do
  wait "${root_status[$arch]}" || fail "debootstrap could not make a Debian 12 $arch root"
done

# The amd64 package, installed as a user installs it, into a copy of the
# fresh root: apt brings what it depends on.
if check_deb amd64 && [[ -f $roots/amd64/.visor-root-complete ]]; then
  target=$work/amd64-root deb=$(deb_of amd64)
  as_root cp -a "$roots/amd64" "$target"
  as_root cp "$deb" /etc/resolv.conf "$target/tmp/"
  as_root cp "$target/tmp/resolv.conf" "$target/etc/resolv.conf"
  if as_root chroot "$target" /bin/sh -c "apt-get update -qq &&
      cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y ./${deb##*/}" >"$work/apt.log" 2>&1; then
    installed=$(as_root chroot "$target" dpkg-query -W -f='${Status}' visor-gcode)
    [[ $installed == "install ok installed" ]] || fail "$deb: dpkg status \"$installed\""
    as_root mkdir -m 1777 "$target/tmp/run"
    check_runs amd64 "$target/tmp/run" as_root chroot "$target" /bin/sh -c \
      'cd /tmp/run && exec /usr/bin/visor-gcode "$@"' visor-gcode
    ran_on[amd64]="Debian 12 amd64 (debootstrap, apt install ./${deb##*/})"
    manual=$target/usr/share/man/man1/visor-gcode.1.gz
    warnings=$(LC_ALL=fr_FR.UTF-8 MANROFFSEQ='' man --warnings -l "$manual" 2>&1 >"$work/manual.txt") || true
    if [[ -n $warnings ]]; then
      fail "man -l $manual: $warnings"
    elif ! grep -q "visor-gcode $version" "$work/manual.txt"; then
      fail "the manual page does not name version $version"
    else
      pass "man -l renders the manual page without warnings"
    fi
    # libcurl is only recommended: without it the package stays, and a
    # sending is refused, naming the package, before anything is written.
    if as_root chroot "$target" /bin/sh -c \
         "DEBIAN_FRONTEND=noninteractive apt-get remove -y libcurl4" >>"$work/apt.log" 2>&1 &&
       [[ $(as_root chroot "$target" dpkg-query -W -f='${Status}' visor-gcode) == "install ok installed" ]]; then
      said=$(as_root chroot "$target" /bin/sh -c 'cd /tmp/run && /usr/bin/visor-gcode \
        --calibration 0 --temperature 200 --speed 230 --send http://127.0.0.1:9 2>&1; echo "status $?"')
      if [[ $said == *libcurl4*"status 1" && -z $(ls -A "$target/tmp/run") ]]; then
        pass "without libcurl4 the package stays, and --send says so before generating"
      else
        fail "without libcurl4, --send says \"$said\"; the directory holds $(ls -A "$target/tmp/run")"
      fi
    else
      fail "apt-get remove libcurl4 fails, or takes visor-gcode with it"
    fi
  else
    cat "$work/apt.log"
    fail "apt install ./${deb##*/} fails in a Debian 12 root"
  fi
fi

# The ARM packages, unpacked, their programs under qemu-user with the
# roots' loader and libraries.
emulated_runs=()
for arch in arm64 armhf; do
  case $arch in
    arm64) emulator=(qemu-aarch64) ;;
    armhf) emulator=(qemu-arm -cpu cortex-a7) ;;
  esac
  if check_deb "$arch" && [[ -f $roots/$arch/.visor-root-complete ]]; then
    unpacked=$work/$arch
    dpkg-deb -x "$(deb_of "$arch")" "$unpacked"
    mkdir -p "$work/run-$arch"
    check_runs "$arch" "$work/run-$arch" "${emulator[@]}" -L "$roots/$arch" \
      "$unpacked/usr/bin/visor-gcode" &
    emulated_runs+=($!)
    ran_on[$arch]="Debian 12 $arch (debootstrap), under ${emulator[*]}"
  fi
done

# The Windows zip, unpacked, its program under wine.
if [[ -f $win_zip ]]; then
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$root/$win_zip")
  folder=$work/zip/visor-gcode-${version}-win64
  entries=$(ls -A "$folder" 2>/dev/null | tr '\n' ' ')
  [[ $entries == "LICENCE.txt LISEZMOI.txt NOTICES.txt visor-gcode.exe visor-gcode.txt " ]] ||
    fail "$win_zip holds: $entries"
  grep -q "visor-gcode $version" "$folder/visor-gcode.txt" || fail "$win_zip: the manual does not name version $version"
  # Windows text: CRLF line ends only, and a byte-order mark on the French ones.
  for text in LISEZMOI.txt visor-gcode.txt NOTICES.txt LICENCE.txt; do
    if grep -q $'[^\r]$\|^$' "$folder/$text"; then fail "$text has lines that do not end in CRLF"; fi
  done
  for text in LISEZMOI.txt visor-gcode.txt NOTICES.txt; do
    [[ $(head -c 3 "$folder/$text" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "$text has no byte-order mark"
  done
  grep -q "GNU GENERAL PUBLIC LICENSE" "$folder/LICENCE.txt" || fail "LICENCE.txt is not the GPL"
  grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$folder/NOTICES.txt" || fail "NOTICES.txt lacks GCC's runtime exception"
  grep -q "winpthreads" "$folder/NOTICES.txt" || fail "NOTICES.txt lacks winpthreads"
  grep -q "Niels Lohmann" "$folder/NOTICES.txt" || fail "NOTICES.txt lacks nlohmann-json's notice"
  resource=$(strings -el "$folder/visor-gcode.exe")
  for word in ProductName ProductVersion FileDescription LegalCopyright "$version"; do
    grep -qxF -- "$word" <<<"$resource" || fail "visor-gcode.exe: no \"$word\" in its version resource"
  done
  mkdir -p "$VISOR_WINEPREFIX" "$work/run-win64"
  export WINEPREFIX=$VISOR_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
  wineserver -p
  if wineboot -i >"$work/wineboot.log" 2>&1; then
    check_runs win64 "$work/run-win64" "$root/scripts/wine-run.sh" "$folder/visor-gcode.exe"
    ran_on[win64]="wine $(wine --version 2>/dev/null)"
  else
    cat "$work/wineboot.log"
    fail "wineboot"
  fi
else
  fail "no $win_zip"
fi

for run in "${emulated_runs[@]}"; do wait "$run"; done

echo "package-test: the packages"
for arch in amd64 arm64 armhf; do
  deb=$(deb_of "$arch")
  [[ -f $deb ]] || continue
  echo "  ${deb##*/}: $(stat -c %s "$deb") octets; Depends: $(dpkg-deb -f "$deb" Depends);" \
    "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  echo "    run on ${ran_on[$arch]:-nothing}"
done
[[ -f $win_zip ]] && echo "  ${win_zip##*/}: $(stat -c %s "$win_zip") octets; run on ${ran_on[win64]:-nothing}"
passed=$(grep -c ': PASS: ' "$verdicts" || true)
failed=$(grep -c ': FAIL: ' "$verdicts" || true)
echo "package-test: $passed passed, $failed failed"
((failed == 0))
