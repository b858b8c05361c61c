#!/usr/bin/env bash
# Runs a command beside a real Moonraker: the one in VISOR_HOSTS_DIR
# (../shared/hosts from the checkout unless it says otherwise; read-only, its
# pydeps are copied and built in a temporary directory), on
# 127.0.0.1:7125 inside a private network namespace, so that neither it nor
# the command reaches anything beyond this machine. The command
# gets VISOR_MOONRAKER_KEY (the API key), VISOR_MOONRAKER_GCODES (where
# uploads land) and VISOR_EXE (the program of the build directory).
# Without that server it exits 77, which scripts/test.sh shows as skipped;
# under CI (CI=true) it must be there, and its absence fails.
#   bash scripts/with-moonraker.sh [--build DIR] COMMAND...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
if [[ ${1:-} == --build ]]; then build=$(realpath "$2"); shift 2; fi
hosts=${VISOR_HOSTS_DIR:-../shared/hosts}
if [[ ! -f $hosts/moonraker/moonraker/moonraker.py || ! -d $hosts/pydeps ]]; then
  echo "with-moonraker: no Moonraker in $(realpath -m -- "$hosts") (its moonraker/ and pydeps/:" \
    "see the README; VISOR_HOSTS_DIR names another folder)" >&2
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
hosts=$(realpath "$hosts")

packages=(python3 python3-tornado python3-serial python3-pil python3-distro python3-libnacl
          python3-paho-mqtt python3-zeroconf python3-jinja2 python3-dbus-fast python3-ldap3
          python3-periphery python3-importlib-metadata python3-smart-open python3-dev gcc curl
          iproute2 util-linux)
bash scripts/install-missing.sh "${packages[@]}"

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
VISOR_MOONRAKER_KEY=$(curl -s --interface 127.0.0.2 http://127.0.0.1:7125/access/api_key |
  $PYTHON -c 'import json, sys; print(json.load(sys.stdin)["result"])')
export VISOR_MOONRAKER_KEY VISOR_MOONRAKER_GCODES=$WORK/data/gcodes
"$@"
INSIDE

# Another user gets a user namespace too, where it may raise loopback.
unshare=(unshare -n)
((EUID == 0)) || unshare=(unshare -r -n)
status=0
WORK=$work HOSTS=$hosts PYTHON=$python VISOR_EXE=$build/visor-gcode \
  "${unshare[@]}" bash "$work/inside.sh" "$@" || status=$?
if ((status)); then
  echo "with-moonraker: its log:"; tail -n 30 "$data/logs/moonraker.log" || true
  tail -n 20 "$work/moonraker.out" || true
fi
exit $status
