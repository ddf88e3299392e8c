#!/usr/bin/env bash
# Installs what is missing, builds (Release), stages the program folder, starts the local web
# service and the simulated programmer, writes their addresses into the staged config.ini and
# runs the program; when it ends (or on Ctrl-C) both services are stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display: run it under Xvfb, e.g. xvfb-run -a scripts/run.sh $*"
  exit 1
fi
scripts/install-deps.sh
build=${IR_RUN_BUILD:-build}
port=${IR_WEB_PORT:-8765}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIR_TESTS=OFF -DIR_BENCH=OFF
fi
cmake --build "$build" -j "$(nproc)"
app="$PWD/$build/app"
run="$app/run"
mkdir -p "$run/web/static"
# The web service serves the factory database the program ships with.
cp "$app/data/keysData.rif" "$app/data/remote.db" "$run/web/static/" 2>/dev/null || true

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

"$build/server/irserver" --data "$run/web" --port "$port" --seed server/seed &
pids+=($!)
rm -f "$run/sim-port"
"$build/tools/sim/irsim" --kind 100 --port-file "$run/sim-port" --memory "$run/remote.mem" \
  --control "$run/sim-control" &
pids+=($!)
for _ in $(seq 50); do [ -s "$run/sim-port" ] && break; sleep 0.1; done

sim_port=$(cat "$run/sim-port" 2>/dev/null || true)

# Sets key=value in [Config] of the staged config.ini, adding the key when it is missing.
set_config() {
  local file="$app/config.ini" tmp
  tmp=$(mktemp)
  awk -v key="$1" -v value="$2" '
    /^\[/ { if (inside && !done) { print key "=" value; done = 1 } inside = ($0 == "[Config]") }
    inside && index($0, key "=") == 1 { if (!done) print key "=" value; done = 1; next }
    { print }
    END { if (!done) { if (!inside) print "[Config]"; print key "=" value } }' "$file" >"$tmp"
  mv "$tmp" "$file"
}
set_config WebServiceRoot "http://127.0.0.1:$port/root/"
set_config UpdateBaseUrl "http://127.0.0.1:$port/update/"
[ -n "$sim_port" ] && set_config SerialPorts "$sim_port"

echo "Program folder: $app"
echo "Web service: http://127.0.0.1:$port/root/ (data in $run/web)"
echo "Simulated serial programmer (38400 baud kind) on ${sim_port:-?}, control socket $run/sim-control"
# The simulator is a serial programmer: start in the serial family unless told otherwise.
[ $# -eq 0 ] && set -- usb
"$app/irremote" --app-path "$app" "$@"
