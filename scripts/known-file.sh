# Sourced by the scripts that check the known file: known_file_value KEY
# prints KEY's value from tests/known_file.txt, and fails when it has none.
known_file_value() {
  local here value
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  value=$(sed -n "s/^$1=//p" "$here/tests/known_file.txt")
  if [[ -z $value ]]; then
    echo "known-file: no $1 in $here/tests/known_file.txt" >&2
    return 1
  fi
  printf '%s\n' "$value"
}
