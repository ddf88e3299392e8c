#!/usr/bin/env bash
# Fails when a C++ source of the checkout does not match .clang-format (Debian 12's clang-format 14,
# the version the whole tree was formatted with; another version formats some constructs apart).
# Usage: format-check.sh [--fix]
set -uo pipefail
cd "$(dirname "$0")/.."
fmt=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$fmt" >/dev/null; then
  echo "format-check: $fmt not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  list() { git ls-files -z -- '*.cpp' '*.h'; }
else
  list() { find bench server src tests tools -name '*.cpp' -print0 -o -name '*.h' -print0; }
fi
if [ "${1:-}" = "--fix" ]; then
  list | xargs -0 -r -n 40 -P "$(nproc)" "$fmt" -i
  exit $?
fi
if ! list | xargs -0 -r -n 40 -P "$(nproc)" "$fmt" --dry-run -Werror; then
  echo "format-check: the files above differ from .clang-format; scripts/format-check.sh --fix formats them" >&2
  exit 1
fi
