#!/usr/bin/env bash
# Sends to a real Moonraker (scripts/with-moonraker.sh): the known file
# through Moonraker's own API and through its OctoPrint-style
# /api/files/local, the stored files' digests checked; --start reports
# print_started false (no firmware host behind it), exit status 4; a
# quote in a file's name stored as given; a wrong key refused.
#   bash scripts/moonraker-test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${VISOR_MOONRAKER_KEY:-} == "" ]]; then
  exec bash scripts/with-moonraker.sh --build "${1:-build}" bash "$PWD/scripts/moonraker-test.sh"
fi
source scripts/known-file.sh
known=$(known_file_value sha256)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail=0
check() {  # what, status wanted, status got
  if [[ $2 == "$3" ]]; then echo "moonraker-test: ok: $1"; else echo "moonraker-test: FAILED: $1 (status $3)"; fail=1; fi
}
stored_digest() { sha256sum <"$VISOR_MOONRAKER_GCODES/$1" | cut -d' ' -f1; }

# Its own API, the kind found by asking; the file generated first.
status=0
VISOR_API_KEY=$VISOR_MOONRAKER_KEY "$VISOR_EXE" --calibration 0 --temperature 200 --speed 230 --json \
  --send http://127.0.0.1:7125 >own.json 2>own.err || status=$?
check "generated, then sent through /server/files/upload" 0 "$status"
check "stored file is the known one" "$known" "$(stored_digest rodeza0.g)"
grep -q '"kind":"moonraker","remote_path":"gcodes/rodeza0.g","print_started":false' own.json ||
  { echo "moonraker-test: FAILED: json $(cat own.json)"; fail=1; }

# Its OctoPrint-style upload, with --start: nothing behind it to print.
cp rodeza0.g octo.g
status=0
VISOR_API_KEY=$VISOR_MOONRAKER_KEY "$VISOR_EXE" --send http://127.0.0.1:7125 --from octo.g --host-kind octoprint \
  --start --json >octo.json 2>octo.err || status=$?
check "sent through /api/files/local, print not started: its own status" 4 "$status"
check "stored file is the known one" "$known" "$(stored_digest octo.g)"
grep -q '"print_started":false' octo.json ||
  { echo "moonraker-test: FAILED: json $(cat octo.json)"; fail=1; }

# --start through its own API.
status=0
VISOR_API_KEY=$VISOR_MOONRAKER_KEY "$VISOR_EXE" --send http://127.0.0.1:7125 --from octo.g --start --json \
  >start.json 2>start.err || status=$?
check "--start through its own API, print not started: its own status" 4 "$status"
grep -q '"print_started":false' start.json ||
  { echo "moonraker-test: FAILED: json $(cat start.json)"; fail=1; }

# A quote in the name: stored under that very name.
cp rodeza0.g 'a"b.g'
status=0
VISOR_API_KEY=$VISOR_MOONRAKER_KEY "$VISOR_EXE" --send http://127.0.0.1:7125 --from 'a"b.g' \
  2>quote.err || status=$?
check "a quote in the name" 0 "$status"
check "stored under the name given" "$known" "$(stored_digest 'a"b.g' 2>/dev/null || echo none)"

# A wrong key, the file kept.
status=0
VISOR_API_KEY=wrong "$VISOR_EXE" --send http://127.0.0.1:7125 --from octo.g --host-kind moonraker \
  2>wrong.err || status=$?
check "wrong key refused" 1 "$status"
grep -q "API refus" wrong.err || { echo "moonraker-test: FAILED: $(cat wrong.err)"; fail=1; }
if grep -q -e "$VISOR_MOONRAKER_KEY" own.err octo.err start.err quote.err wrong.err own.json octo.json start.json; then
  echo "moonraker-test: FAILED: the key was shown"; fail=1
fi
exit $fail
