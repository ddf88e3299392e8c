#!/usr/bin/env bash
# Installs what is missing, builds everything once (clang, ASan+UBSan, fuzz targets) and runs every test.
#   IR_JOBS=N          build and run with N jobs (default: every core)
#   IR_FUZZ_SECONDS=N  seconds each fuzz target runs (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Every C++ source as .clang-format has it (cheap: fails before the build does).
scripts/format-check.sh
build=${IR_TEST_BUILD:-build-test}
jobs=${IR_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
# A build folder made with another compiler is made anew (the sanitizer runtime must be 19's).
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++-19$' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
if [ ! -f "$build/build.ninja" ]; then
  # -O1 with line tables only: sanitizer reports keep file:line, and the build stays fast on 2 cores.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DIR_SANITIZE=ON -DIR_FUZZ=ON -DIR_FUZZ_SECONDS="${IR_FUZZ_SECONDS:-10}"
fi
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# A private runtime folder when the session has none (Qt warns without one; sockets go there).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
# A test that hangs (a modal box nobody answers) fails after ten minutes instead of holding CI.
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$jobs" -LE fuzz)
# clang-tidy over the sources changed since the last full clean run (scripts/tidy.sh --all).
scripts/tidy.sh "$build"
cd "$build"
# Fuzzers last, each for a bounded time.
ctest --output-on-failure -j "$jobs" -L fuzz
