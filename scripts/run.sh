#!/usr/bin/env bash
# Installs what is missing, builds (Release), stages the program folder, starts the local web
# service and the simulated programmer, writes their addresses into the staged config.ini and
# runs the program; when it ends (or on Ctrl-C) both services are stopped.
#   IR_JOBS=N       build with N jobs (default: every core)
#   IR_WEB_PORT=N   the web service's port (default 8765)
# A second run while one runs uses the first one's services and leaves them to it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display: starting under Xvfb (1280x800)"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
build=${IR_RUN_BUILD:-build}
port=${IR_WEB_PORT:-8765}
jobs=${IR_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIR_TESTS=OFF -DIR_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"
app="$PWD/$build/app"
run="$app/run"
mkdir -p "$run/web/static"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$run/xdg"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# The model the simulated remote stands in for, as its four-digit model id: a real remote has it
# from the factory. 0402 is NV-SPECIAL, a serial model that Read takes back, and the one the
# program starts with.
sim_model=${IR_SIM_MODEL:-0402}
demo_user=demo
demo_file="$run/demo-account"

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first run holds this lock for as long as it runs; the services never inherit it.
exec 9>"$run/services.lock"
if flock -n 9; then
  # The web service serves the factory database the program ships with.
  cp "$app/data/keysData.rif" "$app/data/remote.db" "$run/web/static/" 2>/dev/null || true
  if port_answers "$port"; then
    echo "Port $port is taken by another program: set IR_WEB_PORT to a free one." >&2
    exit 1
  fi
  # A local account to try the shared library with; its password is made once, on first run.
  if [ ! -s "$demo_file" ]; then
    (umask 077; echo "$demo_user:$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" >"$demo_file")
  fi
  "$build/server/irserver" --data "$run/web" --port "$port" --seed server/seed \
    --demo-account-file "$demo_file" 9>&- &
  pids+=($!)
  for _ in $(seq 100); do
    port_answers "$port" && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "${pids[0]}" 2>/dev/null || ! port_answers "$port"; then
    echo "The web service could not start on port $port (see above); another program may hold" \
      "the port: set IR_WEB_PORT to a free one." >&2
    exit 1
  fi
  echo "$port" >"$run/web-port"
  rm -f "$run/sim-port"
  "$build/tools/sim/irsim" --kind 100 --model "$sim_model" --port-file "$run/sim-port" \
    --memory "$run/remote.mem" --control "$run/sim-control" 9>&- >/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$run/sim-port" ] && break; sleep 0.1; done
  sim_port=$(cat "$run/sim-port" 2>/dev/null || true)
  if [ -z "$sim_port" ]; then
    echo "The simulated programmer did not start (see above)." >&2
    exit 1
  fi

  # The program writes config.ini with CR LF: the keys are replaced where they are.
  set_config() { scripts/set-ini-value.sh "$app/config.ini" Config "$1" "$2"; }
  set_config WebServiceRoot "http://127.0.0.1:$port/root/"
  set_config UpdateBaseUrl "http://127.0.0.1:$port/update/"
  set_config SerialPorts "$sim_port"
else
  port=$(cat "$run/web-port" 2>/dev/null || echo "$port")
  sim_port=$(cat "$run/sim-port" 2>/dev/null || true)
  echo "Another run is using this program folder: using its web service and simulated programmer."
  if ! port_answers "$port" || [ -z "$sim_port" ] || [ ! -e "$sim_port" ]; then
    echo "Its services do not answer; stop it first." >&2
    exit 1
  fi
fi

echo "Program folder: $app"
echo "Web service: http://127.0.0.1:$port/root/ (data in $run/web)"
demo=$(head -n 1 "$demo_file" 2>/dev/null || echo "?:?")
echo "  demo account: ${demo%%:*}, password ${demo#*:}"
echo "Simulated serial programmer (38400 baud kind) on $sim_port, control socket $run/sim-control"
echo "  send it commands with $build/tools/sim/irsimctl $run/sim-control status (see tools/sim/README.md)"
echo "  it stands in for a remote of model id $sim_model (IR_SIM_MODEL)"
# The simulator is a serial programmer: start in the serial family unless told otherwise.
[ $# -eq 0 ] && set -- usb
"$app/irremote" --app-path "$app" "$@" 9>&-
