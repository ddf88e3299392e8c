#!/usr/bin/env bash
# The engine's rules of check-layers.sh on small source trees: only the engine reaches behind its
# face, and not from a face header, which other layers include.
# Usage: check_layers_test.sh [path of check-layers.sh]
set -uo pipefail
script=${1:-"$(dirname "$0")/../../scripts/check-layers.sh"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case name | file | its include | expected exit status | text the output must hold
while IFS='|' read -r name file include expected message; do
  tree="$work/$name"
  mkdir -p "$tree/engine/internal" "$tree/core" "$tree/library/models"
  # A models library without widgets, so that the link rule passes.
  echo 'ir_link(irlibrarymodels ircore)' >"$tree/CMakeLists.txt"
  echo '#pragma once' >"$tree/engine/internal/Codec.h"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#include "%s"\n' "$include" >"$tree/$file"
  output=$(bash "$script" "$tree" 2>&1)
  status=$?
  if [ "$status" != "$expected" ] || [[ $output != *"$message"* ]]; then
    echo "FAIL $name: status $status (expected $expected), output: $output"
    failures=$((failures + 1))
  fi
done <<'CASES'
face source includes internal|engine/Decoder.cpp|engine/internal/Codec.h|0|
internal includes internal|engine/internal/Matcher.h|engine/internal/Codec.h|0|
face header includes face|engine/Decoder.h|engine/Format.h|0|
face header includes internal|engine/Decoder.h|engine/internal/Codec.h|1|a face header of the engine includes "engine/internal/Codec.h"
other layer includes internal|core/Project.cpp|engine/internal/Codec.h|1|an internal header of the engine
CASES

[ $failures -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
