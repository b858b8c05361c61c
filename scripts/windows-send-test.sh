#!/usr/bin/env bash
# The Windows program sending under wine: one upload over WinHTTP to the
# tests' local host on 127.0.0.1 (tests/hosts/fake_printer_host.py), as
# OctoPrint, as PrusaLink and as Moonraker (which checks the digest computed
# as the file goes); the stored files' digests checked, a refused
# connection, and a host that never says its kind, silent or trickling,
# given up after the 20 s allowed. Run by windows-test.sh, in its wine
# prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${VISOR_WIN_BUILD_DIR:-build-win}
exe=$root/$build_dir/visor-gcode.exe
key=wine-k3y-9d1c

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-send.XXXXXX")
python3 tests/hosts/fake_printer_host.py "$work" "$key" >"$work/server.out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 600); do [[ -f $work/port ]] && break; sleep 0.1; done
port=$(cat "$work/port")

cd "$work"
printf 'G90\nG28\nG1 F600 X-70.000 Y72.000 Z0.300\n' >visor.g
digest() { sha256sum <"$1" | cut -d' ' -f1; }
fail=0
# The local Moonraker answers that it did not start the print: exit 4.
for kind in octoprint prusalink moonraker; do
  wanted=0
  [[ $kind == moonraker ]] && wanted=4
  status=0
  VISOR_API_KEY=$key bash "$root/scripts/wine-run.sh" "$exe" \
    --send "http://127.0.0.1:$port/$kind" --from visor.g --start --json >"$kind.json" \
    2>"$kind.err" || status=$?
  if [[ $status == "$wanted" && -f $kind/visor.g && $(digest "$kind/visor.g") == "$(digest visor.g)" ]] &&
     grep -q "\"kind\":\"$kind\"" "$kind.json" && ! grep -q "$key" "$kind.json" "$kind.err"; then
    echo "windows-send-test: ok: $kind"
  else
    echo "windows-send-test: FAILED: $kind (status $status)"; cat "$kind.err" "$kind.json"; fail=1
  fi
done
status=0
bash "$root/scripts/wine-run.sh" "$exe" --send http://127.0.0.1:1/ --from visor.g 2>refused.err ||
  status=$?
if [[ $status == 1 ]] && grep -q "connexion refus" refused.err; then
  echo "windows-send-test: ok: refused connection"
else
  echo "windows-send-test: FAILED: refused connection (status $status)"; cat refused.err; fail=1
fi
for behaviour in moonraker-infostall moonraker-infotrickle; do
  status=0
  VISOR_API_KEY=$key bash "$root/scripts/wine-run.sh" "$exe" \
    --send "http://127.0.0.1:$port/$behaviour" --from visor.g 2>"$behaviour.err" || status=$?
  if [[ $status == 1 ]] && grep -q "n'a pas dit en 20 s" "$behaviour.err"; then
    echo "windows-send-test: ok: $behaviour"
  else
    echo "windows-send-test: FAILED: $behaviour (status $status)"; cat "$behaviour.err"; fail=1
  fi
done
exit $fail
