#!/usr/bin/env bash
# Installs what is missing, builds (Release), stages the program folder, and starts the local web
# service and the simulated programmer the program talks to. Ctrl-C stops them.
set -euo pipefail
cd "$(dirname "$0")/.."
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

echo "Program folder staged at $app:"
(cd "$app" && find . -path ./run -prune -o -type f -print | sort | sed 's/^/  /')
echo "Web service: http://127.0.0.1:$port/root/ (data in $run/web)"
echo "Simulated serial programmer (38400 baud kind) on $(cat "$run/sim-port" 2>/dev/null || echo '?')," \
     "control socket $run/sim-control"
if [ -x "$app/irremote" ]; then
  IR_SERIAL_PORTS="$(cat "$run/sim-port" 2>/dev/null || true)" "$app/irremote" "$@"
else
  echo "The main window is not built yet; the services keep running until Ctrl-C."
  wait
fi
