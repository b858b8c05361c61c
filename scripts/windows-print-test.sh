#!/usr/bin/env bash
# The Windows program printing under wine through COM5, which the test's own
# wine prefix maps (HKLM\Software\Wine\Ports) to the pseudo-terminal of the
# native printer simulator. The mapping is checked before the program opens
# the port: unmapped, wine would take the machine's own serial ports.
# Passes when the simulator executed the file's first lines, in order, each
# once.
#   bash scripts/windows-print-test.sh
# Inside scripts/windows-test.sh it uses that wine prefix (VISOR_WINEPREFIX);
# alone it sets up a fresh one and removes it afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VISOR_WIN_BUILD_DIR:-build-win}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
native_dir=${VISOR_NATIVE_BUILD_DIR:-$PWD/build}
exe=$build_dir/visor-gcode.exe
port_name=COM5
# Lines go slowly through wine's serial port (about ten a second here): the
# heating and a few hundred moves are enough.
prefix_lines=400

fail() {
  echo "windows-print-test: FAIL: $*"
  exit 1
}
[[ -f $exe ]] || fail "no $exe; run scripts/windows-build.sh first"
# The simulator is one of the native tests' programs: without the native
# tree, it is configured as the build step does (scripts/trees.sh).
if [[ ! -x $native_dir/printer-sim ]]; then
  bash scripts/setup-deps.sh
  (source scripts/trees.sh && VISOR_AMD64_BUILD_DIR=$native_dir configure_tree amd64 -DBUILD_TESTING=ON >/dev/null)
  cmake --build "$native_dir" --target printer-sim >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-print.XXXXXX")
export WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES=winemenubuilder.exe=d
own_prefix=false
if [[ -z ${VISOR_WINEPREFIX:-} ]]; then
  own_prefix=true
  export VISOR_WINEPREFIX=$work/prefix
fi
export WINEPREFIX=$VISOR_WINEPREFIX
simulator=
cleanup() {
  [[ -n $simulator ]] && kill "$simulator" 2>/dev/null || true
  if $own_prefix; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if $own_prefix; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"
fi

cd "$work"
wine "$exe" --calibration 0 --temperature 200 --speed 230 --output visor.g >/dev/null 2>&1 ||
  fail "the file was not written"
head -n "$prefix_lines" visor.g | tr -d '\r' >prefix.g

"$native_dir/printer-sim" --executed executed.txt --heating-ms 300 >port.txt &
simulator=$!
for _ in $(seq 200); do [[ -s port.txt ]] && break; sleep 0.05; done
pty=$(head -n 1 port.txt)
[[ $pty == /dev/pts/* ]] || fail "the simulator gave no terminal"

# Wine's mount manager makes the COM devices from this key when it starts:
# restart the server so that it reads the new value.
wine reg add 'HKLM\Software\Wine\Ports' /v "$port_name" /t REG_SZ /d "$pty" /f >/dev/null 2>&1 ||
  fail "the port mapping was not written"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineboot >/dev/null 2>&1 || true
device=$WINEPREFIX/dosdevices/${port_name,,}
[[ $(readlink "$device" 2>/dev/null) == "$pty" ]] ||
  fail "$port_name is not mapped to $pty (it names '$(readlink "$device" 2>/dev/null)')"

status=0
wine "$exe" --print "$port_name" --from prefix.g 2>errors.txt || status=$?
for _ in $(seq 200); do kill -0 "$simulator" 2>/dev/null || break; sleep 0.05; done
kill "$simulator" 2>/dev/null || true
wait "$simulator" 2>/dev/null || true
simulator=
[[ $status == 0 ]] || fail "exit status $status: $(tr -d '\r' <errors.txt)"
# Less the host's own lines: M110, its temperature requests and reports
# (M105, M115, M155) and the speed factor it gives back (M220).
grep -v -e '^M110' -e '^M105' -e '^M115' -e '^M155' -e '^M220' executed.txt >printed.txt || true
cmp -s printed.txt prefix.g || fail "the printer did not execute the file's lines once each, in order"
echo "windows-print-test: ok ($prefix_lines lines through $port_name -> $pty)"
