#!/usr/bin/env bash
# One whole run of the form under wine, in a tmux terminal of 120 x 30,
# typed as a user types it: 0, 200 and 230, one key at a time, each after its
# prompt shows; then a key on the last screen. Passes when the program ends
# with 0, the terminal shows only the result line, and rodeza0.g is the
# Linux build's file for these values. With --at-once the three values and
# their Enters go in with one send-keys once the first prompt shows, as a
# paste or keys typed ahead over a slow link: none may be lost.
#   bash scripts/windows-e2e.sh [--at-once]
# Inside scripts/windows-test.sh it uses that wine prefix (VISOR_WINEPREFIX);
# alone it sets up a fresh one and removes it afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

at_once=false
[[ ${1:-} == --at-once ]] && at_once=true

build_dir=${VISOR_WIN_BUILD_DIR:-build-win}
[[ $build_dir == /* ]] || build_dir=$PWD/$build_dir
exe=$build_dir/visor-gcode.exe
wine_run=$PWD/scripts/wine-run.sh
source scripts/known-file.sh
expected_sha256=$(known_file_value sha256)
# Wine's first start in a prefix takes seconds; the run itself a few more.
prompt_timeout=${VISOR_E2E_PROMPT_TIMEOUT:-60}
run_timeout=${VISOR_E2E_RUN_TIMEOUT:-120}

if [[ ! -f $exe ]]; then
  echo "windows-e2e: FAIL: no $exe; run scripts/windows-build.sh first"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/visor-e2e.XXXXXX")
run_dir=$work/run
status_file=$work/status
mkdir -p "$run_dir"
socket=visor-e2e-$$
own_prefix=false
if [[ -z ${VISOR_WINEPREFIX:-} ]]; then
  own_prefix=true
  export WINEPREFIX=$work/prefix VISOR_WINEPREFIX=$work/prefix
fi
export WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES=winemenubuilder.exe=d
# The program must open its console on the tmux terminal, not elsewhere.
unset VISOR_CONSOLE_TERMINAL

cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if $own_prefix; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -t e2e 2>/dev/null || true; }

fail() {
  echo "windows-e2e: FAIL: $*"
  echo "--- terminal:"
  screen | sed -e '/^$/d' -e 's/^/  /'
  exit 1
}

# Polls the terminal until |text| shows, for at most |seconds|.
wait_for_text() {
  local text=$1 seconds=$2
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  return 1
}

program_ended() { [[ -s $status_file ]]; }

type_keys() {
  local keys=$1 i
  for ((i = 0; i < ${#keys}; i++)); do
    tmux -L "$socket" send-keys -t e2e "${keys:i:1}"
  done
}

if $own_prefix; then
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >"$work/wineboot.log" 2>&1 || {
    cat "$work/wineboot.log"
    echo "windows-e2e: FAIL: wineboot"
    exit 1
  }
fi

# The pane stays after the program ends, so that its last screen can be read.
printf -v program '%q %q; echo $? >%q; exec sleep 600' "$wine_run" "$exe" "$status_file"
tmux -L "$socket" new-session -d -s e2e -x 120 -y 30 -c "$run_dir" "$program"

started=$SECONDS
wait_for_text "calibrage" "$prompt_timeout" || fail "no calibration prompt"
if $at_once; then
  tmux -L "$socket" send-keys -t e2e 0 Enter 2 0 0 Enter 2 3 0 Enter
else
  type_keys 0
  tmux -L "$socket" send-keys -t e2e Enter
  wait_for_text "chauffe" "$prompt_timeout" || fail "no temperature prompt"
  type_keys 200
  tmux -L "$socket" send-keys -t e2e Enter
  wait_for_text "vitesse" "$prompt_timeout" || fail "no speed prompt"
  type_keys 230
  tmux -L "$socket" send-keys -t e2e Enter
fi
wait_for_text "Fichier cr" "$run_timeout" || fail "no completion within ${run_timeout} s"
# What the print will take, with the same figures as on Linux.
time_figure="11 h 42 min (sans la chauffe)"
filament_figure="23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches (la derni"
wait_for_text "$filament_figure" "$prompt_timeout" || fail "no summary on the form"
screen | grep -qF -- "$time_figure" || fail "no estimated time on the form"

# The program drops keys that come before its last screen is up: a key that
# lands in that moment goes unseen, and the user presses again.
for attempt in 1 2 3; do
  sleep 0.5
  tmux -L "$socket" send-keys -t e2e x
  for _ in $(seq 50); do
    program_ended && break 2
    sleep 0.1
  done
done
program_ended || fail "still running after the last key"

exit_code=$(cat "$status_file")
[[ $exit_code == 0 ]] || fail "exit code $exit_code"
final=$(screen)
grep -q "^Fichier cr.*: rodeza0.g" <<<"$final" || fail "no result line after the run"
grep -qF -- "$filament_figure" <<<"$final" || fail "no summary after the result line"
if grep -q "Entrez valeur" <<<"$final"; then fail "the form stayed on the terminal"; fi

entries=$(ls -A "$run_dir")
[[ $entries == rodeza0.g ]] || fail "the directory holds: $(tr '\n' ' ' <<<"$entries")"
sha256=$(sha256sum "$run_dir/rodeza0.g" | cut -d' ' -f1)
[[ $sha256 == "$expected_sha256" ]] || fail "rodeza0.g has sha256 $sha256"

how=$($at_once && echo "typed in one go" || echo "typed key by key")
echo "windows-e2e: PASS: form under wine at 120 x 30, $how, rodeza0.g as on Linux ($((SECONDS - started)) s)"
