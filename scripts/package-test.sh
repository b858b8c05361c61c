#!/usr/bin/env bash
# Checks the packages that scripts/package.sh left in dist/, as a user gets
# them: the amd64 .deb installed into a throwaway root and run there, the
# arm64 .deb unpacked and run under qemu-user, the zip unpacked and its .exe
# run under wine in a private prefix. Each must print its version and write
# the known file for 0/200/230.
#   bash scripts/package-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/known-file.sh
expected_sha256=$(known_file_value sha256)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/amd64/CMakeCache.txt 2>/dev/null || true)
if [[ -z $version ]]; then
  echo "package-test: FAIL: no build-package/amd64; run scripts/package.sh first"
  exit 1
fi
amd64_deb=dist/visor-gcode_${version}_amd64.deb
arm64_deb=dist/visor-gcode_${version}_arm64.deb
win_zip=dist/visor-gcode-${version}-win64.zip

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-package.XXXXXX")
export VISOR_WINEPREFIX=$work/wine
cleanup() {
  if [[ -d $VISOR_WINEPREFIX ]]; then
    WINEPREFIX=$VISOR_WINEPREFIX wineserver -k 2>/dev/null || true
    WINEPREFIX=$VISOR_WINEPREFIX wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
fail() { echo "package-test: FAIL: $*"; failed=$((failed + 1)); }
pass() { echo "package-test: PASS: $*"; passed=$((passed + 1)); }

# check_runs NAME COMMAND...: the program prints its version, and in an
# empty directory writes rodeza0.g for 0/200/230 and nothing else.
check_runs() {
  local name=$1; shift
  local said run_dir=$work/run-$name sha256 started=$SECONDS
  said=$("$@" --version | tr -d '\r') || { fail "$name: --version exits $?"; return; }
  [[ $said == "visor-gcode $version" ]] || { fail "$name: --version says \"$said\""; return; }
  mkdir -p "$run_dir"
  if ! (cd "$run_dir" && "$@" --calibration 0 --temperature 200 --speed 230 2>"$work/$name.err"); then
    fail "$name: the command-line run failed: $(cat "$work/$name.err")"
    return
  fi
  [[ $(ls -A "$run_dir") == rodeza0.g ]] || { fail "$name: the directory holds $(ls -A "$run_dir")"; return; }
  sha256=$(sha256sum "$run_dir/rodeza0.g" | cut -d' ' -f1)
  rm -rf "$run_dir"
  [[ $sha256 == "$expected_sha256" ]] || { fail "$name: rodeza0.g has sha256 $sha256"; return; }
  pass "$name: $said, the known rodeza0.g ($((SECONDS - started)) s)"
}

# check_deb DEB ARCH: the package's fields and files.
check_deb() {
  local deb=$1 arch=$2 field listing failed_before=$failed
  [[ -f $deb ]] || { fail "no $deb"; return 1; }
  dpkg-deb --info "$deb" >/dev/null || { fail "$deb: dpkg-deb cannot read it"; return 1; }
  for field in "Package:visor-gcode" "Version:$version" "Architecture:$arch" \
               "Section:misc" "Priority:optional"; do
    [[ $(dpkg-deb -f "$deb" "${field%%:*}") == "${field#*:}" ]] || fail "$deb: ${field%%:*} is not ${field#*:}"
  done
  # Computed from the binary: the C and ncurses libraries at least.
  field=$(dpkg-deb -f "$deb" Depends)
  [[ $field == *libc6* && $field == *libncursesw6* ]] || fail "$deb: Depends is \"$field\""
  listing=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
  for file in ./usr/bin/visor-gcode ./usr/share/man/man1/visor-gcode.1.gz \
              ./usr/share/doc/visor-gcode/README.md ./usr/share/doc/visor-gcode/copyright \
              ./usr/share/doc/visor-gcode/changelog.gz; do
    grep -qxF -- "$file" <<<"$listing" || fail "$deb: no $file"
  done
  ((failed == failed_before)) && pass "$deb: dpkg-deb reads it; its fields and files"
  return 0
}

# The amd64 package, installed by dpkg into an empty root. Its dependencies
# are this machine's own libraries, which the binary then runs with.
if check_deb "$amd64_deb" amd64; then
  target=$work/root
  mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
  touch "$target/var/lib/dpkg/status"
  if dpkg --root="$target" --force-depends --force-script-chrootless -i "$amd64_deb" >/dev/null 2>"$work/dpkg.log"; then
    installed=$(dpkg --root="$target" -s visor-gcode | sed -n 's/^Status: //p')
    [[ $installed == "install ok installed" ]] || fail "$amd64_deb: dpkg status \"$installed\""
    check_runs amd64 "$target/usr/bin/visor-gcode"
    manual=$target/usr/share/man/man1/visor-gcode.1.gz
    warnings=$(LC_ALL=fr_FR.UTF-8 MANROFFSEQ='' man --warnings -l "$manual" 2>&1 >"$work/manual.txt") || true
    if [[ -n $warnings ]]; then
      fail "man -l $manual: $warnings"
    elif ! grep -q "visor-gcode $version" "$work/manual.txt"; then
      fail "the manual page does not name version $version"
    else
      pass "man -l renders the manual page without warnings"
    fi
  else
    cat "$work/dpkg.log"
    fail "dpkg cannot install $amd64_deb"
  fi
fi

# The arm64 package, unpacked, its program under qemu-user with Debian's
# arm64 libraries (multiarch).
if check_deb "$arm64_deb" arm64; then
  dpkg-deb -x "$arm64_deb" "$work/arm64"
  check_runs arm64 qemu-aarch64 -L / "$work/arm64/usr/bin/visor-gcode"
fi

# The Windows zip, unpacked, its program under wine.
if [[ -f $win_zip ]]; then
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$root/$win_zip")
  folder=$work/zip/visor-gcode-${version}-win64
  entries=$(ls -A "$folder" 2>/dev/null | tr '\n' ' ')
  [[ $entries == "README.md visor-gcode.exe visor-gcode.txt " ]] || fail "$win_zip holds: $entries"
  grep -q "visor-gcode $version" "$folder/visor-gcode.txt" || fail "$win_zip: the manual does not name version $version"
  mkdir -p "$VISOR_WINEPREFIX"
  export WINEPREFIX=$VISOR_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
  wineserver -p
  if wineboot -i >"$work/wineboot.log" 2>&1; then
    check_runs win64 "$root/scripts/wine-run.sh" "$folder/visor-gcode.exe"
  else
    cat "$work/wineboot.log"
    fail "wineboot"
  fi
else
  fail "no $win_zip"
fi

echo "package-test: $passed passed, $failed failed"
((failed == 0))
