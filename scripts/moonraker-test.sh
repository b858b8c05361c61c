#!/usr/bin/env bash
# Sends to a real Moonraker: the one in ../shared/hosts (read-only; its
# pydeps are copied and built in a temporary directory), run on 127.0.0.1
# inside a private network namespace, so that neither it nor the program
# reaches anything beyond this machine. Uploads the known file through
# Moonraker's own API and through its OctoPrint-style /api/files/local,
# checks the digests of the stored files, and that --start reports
# print_started false (no firmware host behind it), as root.
#   bash scripts/moonraker-test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
hosts=$(realpath "${VISOR_HOSTS_DIR:-../shared/hosts}")

packages=(python3 python3-tornado python3-serial python3-pil python3-distro python3-libnacl
          python3-paho-mqtt python3-zeroconf python3-jinja2 python3-dbus-fast python3-ldap3
          python3-periphery python3-importlib-metadata python3-smart-open python3-dev gcc curl
          iproute2 util-linux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "moonraker-test: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ -x $build/visor-gcode ]] || { cmake -S . -B "$build" -G Ninja >/dev/null; cmake --build "$build" -j4; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's interpreter, with Debian's packages, whatever else is on PATH.
python=/usr/bin/python3
cp -r "$hosts/pydeps" "$work/pydeps"
(cd "$work/pydeps/streaming_form_data" &&
  gcc -shared -fPIC -O2 $(/usr/bin/python3-config --includes) \
    -o "_parser$($python -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')" _parser.c)
data=$work/data
mkdir -p "$data/config" "$data/logs" "$data/misc" "$data/gcodes"
: >"$data/misc/usb.ids"
cat >"$data/config/moonraker.conf" <<CONF
[server]
host: 127.0.0.1
port: 7125
klippy_uds_address: $data/klippy.sock
max_upload_size: 1024
[machine]
provider: none
validate_service: False
validate_config: False
[file_manager]
check_klipper_config_path: False
[authorization]
enable_api_key: True
trusted_clients:
  127.0.0.2/32
[octoprint_compat]
enable_ufp: False
[announcements]
enable_moonlight: False
CONF

# Inside the namespace: loopback only.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
ip link set lo up
cd "$HOSTS/moonraker"
PYTHONPATH=$WORK/pydeps setsid $PYTHON moonraker/moonraker.py -d "$WORK/data" \
  -c "$WORK/data/config/moonraker.conf" -l "$WORK/data/logs/moonraker.log" \
  >"$WORK/moonraker.out" 2>&1 &
server=$!
# Its own session: the metadata helpers it starts end with it.
trap 'kill -- -$server 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do
  curl -s -o /dev/null --interface 127.0.0.2 http://127.0.0.1:7125/server/info && break
  sleep 0.1
done
key=$(curl -s --interface 127.0.0.2 http://127.0.0.1:7125/access/api_key |
  $PYTHON -c 'import json, sys; print(json.load(sys.stdin)["result"])')
cd "$WORK"
known=e8e754991d9616dc0619428eb942d3abc0e471ff58940c889dec91e770af924a
fail=0
check() {  # what, status wanted, status got
  if [[ $2 == "$3" ]]; then echo "moonraker-test: ok: $1"; else echo "moonraker-test: FAILED: $1 (status $3)"; fail=1; fi
}
stored_digest() { sha256sum <"$WORK/data/gcodes/$1" | cut -d' ' -f1; }

# Its own API, the kind found by asking; the file generated first.
status=0
VISOR_API_KEY=$key "$EXE" --calibration 0 --temperature 200 --speed 230 --json \
  --send http://127.0.0.1:7125 >own.json 2>own.err || status=$?
check "generated, then sent through /server/files/upload" 0 "$status"
check "stored file is the known one" "$known" "$(stored_digest rodeza0.g)"
grep -q '"kind":"moonraker","remote_path":"gcodes/rodeza0.g","print_started":false' own.json ||
  { echo "moonraker-test: FAILED: json $(cat own.json)"; fail=1; }

# Its OctoPrint-style upload, with --start: nothing behind it to print.
cp rodeza0.g octo.g
status=0
VISOR_API_KEY=$key "$EXE" --send http://127.0.0.1:7125 --from octo.g --host-kind octoprint \
  --start --json >octo.json 2>octo.err || status=$?
check "sent through /api/files/local" 0 "$status"
check "stored file is the known one" "$known" "$(stored_digest octo.g)"
grep -q '"print_started":false' octo.json ||
  { echo "moonraker-test: FAILED: json $(cat octo.json)"; fail=1; }

# --start through its own API.
status=0
VISOR_API_KEY=$key "$EXE" --send http://127.0.0.1:7125 --from octo.g --start --json \
  >start.json 2>start.err || status=$?
check "--start through its own API" 0 "$status"
grep -q '"print_started":false' start.json ||
  { echo "moonraker-test: FAILED: json $(cat start.json)"; fail=1; }

# A wrong key, the file kept.
status=0
VISOR_API_KEY=wrong "$EXE" --send http://127.0.0.1:7125 --from octo.g --host-kind moonraker \
  2>wrong.err || status=$?
check "wrong key refused" 1 "$status"
grep -q "API refus" wrong.err || { echo "moonraker-test: FAILED: $(cat wrong.err)"; fail=1; }
if grep -q -e "$key" own.err octo.err start.err wrong.err own.json octo.json start.json; then
  echo "moonraker-test: FAILED: the key was shown"; fail=1
fi
exit $fail
INSIDE

status=0
WORK=$work HOSTS=$hosts PYTHON=$python EXE=$build/visor-gcode \
  unshare -n bash "$work/inside.sh" || status=$?
if ((status)); then
  echo "moonraker-test: its log:"; tail -n 30 "$data/logs/moonraker.log" || true
  tail -n 20 "$work/moonraker.out" || true
fi
exit $status
