#!/usr/bin/env bash
# clang-tidy (bugprone, performance: .clang-tidy) over the program's sources; any finding fails.
#   scripts/tidy.sh BUILD_DIR          the .cpp files under src/ changed since the commit named in
#                                      .ci/tidy-base (the last full clean run), and their headers'
#                                      includers are left to the next full run
#   scripts/tidy.sh BUILD_DIR --all    every .cpp file under src/ (about 15 CPU minutes)
# A full run costs more than CI's budget allows on every push, so CI checks what changed.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder with compile_commands.json}
mode=${2:-changed}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy is not installed" >&2
  exit 1
fi
files=()
if [ "$mode" = --all ]; then
  mapfile -t files < <(find src -name '*.cpp' | sort)
else
  base=$(cat .ci/tidy-base 2>/dev/null || true)
  if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "tidy: base commit '${base}' not in this clone; checking the last commit's files" >&2
    base=HEAD~1
  fi
  # Changed or new files of the work tree too, so a developer sees findings before committing.
  mapfile -t files < <({ git diff --name-only --diff-filter=AMR "$base" -- 'src/*.cpp' 2>/dev/null
                         git ls-files --others --exclude-standard -- 'src/*.cpp'; } | sort -u |
                       while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source changed since the last full run"
  exit 0
fi
echo "tidy: ${#files[@]} files"
jobs=$(nproc)
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet 2> >(grep -v 'warnings generated' >&2)
