#!/usr/bin/env bash
# Installs what is missing, builds the program (Release), stages the program folder and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${IR_RUN_BUILD:-build}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIR_TESTS=OFF -DIR_BENCH=OFF
fi
cmake --build "$build" -j "$(nproc)"
app="$PWD/$build/app"
echo "Program folder staged at $app:"
(cd "$app" && find . -type f | sort | sed 's/^/  /')
if [ -x "$app/irremote" ]; then
  exec "$app/irremote" "$@"
fi
