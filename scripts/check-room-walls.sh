#!/usr/bin/env bash
# Checks that every room under src/ includes only the rooms it may use:
# the arrows HACKING.md draws. A room's own tests may also use the tests'
# support (tests/ and its process library) and the generator, whose lines
# many of them read.
#   bash scripts/check-room-walls.sh
set -euo pipefail
cd "$(dirname "$0")/../src"

# Each room, then the rooms it may include besides itself.
walls=(
  "text"
  "toolpath    text"
  "summary     text"
  "printer     text platform"
  "placement   platform"
  "channel     platform"
  "upload      text platform"
  "platform    text"
  "settings    text platform upload"
  "journal     text platform"
  "front/jobs  text toolpath summary printer placement channel upload platform settings journal"
  "front/cli   front/jobs text toolpath summary printer placement channel upload platform settings journal"
  "front/form  front/jobs text toolpath summary printer placement channel upload platform settings journal"
  "front/app   front/cli front/form front/jobs text toolpath summary printer placement channel upload platform settings journal"
)

# The room of an included path: front's rooms by their second part.
room_of() {
  case $1 in
    front/*) local rest=${1#front/}; echo "front/${rest%%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;  # a test's own support, beside it in tests/
  esac
}

failed=0
for entry in "${walls[@]}"; do
  read -r room allowed <<<"$entry"
  [[ -d $room ]] || continue
  while IFS=: read -r file included; do
    target=$(room_of "$included")
    [[ -z $target || $target == "$room" || $target == process ]] && continue
    [[ $file == *_test.cpp && $target == toolpath ]] && continue
    if [[ " $allowed " != *" $target "* ]]; then
      echo "room-walls: src/$file includes \"$included\": $room may not use $target" >&2
      failed=1
    fi
  done < <(grep -rhoE --include='*.h' --include='*.cpp' -H '^#include "[^"]+"' "$room" |
           sed -E 's/:#include "([^"]+)"$/:\1/')
done

# Every room is in the table: a new one must say what it uses.
for dir in */ front/*/; do
  room=${dir%/}
  [[ $room == front ]] && continue
  known=0
  for entry in "${walls[@]}"; do [[ ${entry%% *} == "$room" ]] && known=1; done
  if ((!known)); then
    echo "room-walls: src/$room is in no line of the walls table (scripts/check-room-walls.sh)" >&2
    failed=1
  fi
done

if ((failed)); then exit 1; fi
echo "room-walls: every include follows the arrows"
