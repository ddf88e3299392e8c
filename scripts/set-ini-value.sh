#!/usr/bin/env bash
# Sets Key=Value in [Section] of an INI file the way the program reads it: section and key names
# without regard to case or blanks, lines ended by CR LF or LF (kept as the file has them; CR LF
# for a new file, as the program writes). The first entry of the key is replaced in place and
# its other copies, in any block of that section, are dropped; a missing key is added at the end
# of the section's first block, a missing section at the end of the file.
# Usage: set-ini-value.sh FILE SECTION KEY VALUE
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "Usage: $0 FILE SECTION KEY VALUE" >&2
  exit 2
fi
file=$1
tmp=$(mktemp "$file.XXXXXX")
trap 'rm -f "$tmp"' EXIT
[ -e "$file" ] || : >"$file"
LC_ALL=C awk -v section="$2" -v key="$3" -v value="$4" '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  BEGIN { eol = "\r"; seen = 0 }
  {
    line = $0
    cr = sub(/\r$/, "", line) ? "\r" : ""
    if (!seen) { eol = cr; seen = 1 }
  }
  trim(line) ~ /^\[/ {
    if (inside && !done) { print key "=" value eol; done = 1 }
    name = trim(line); sub(/^\[/, "", name); sub(/\].*$/, "", name)
    inside = (tolower(trim(name)) == tolower(section))
    print; next
  }
  inside && index(line, "=") > 1 && tolower(trim(substr(line, 1, index(line, "=") - 1))) == tolower(key) {
    if (!done) { print key "=" value cr; done = 1 }
    next
  }
  { print }
  END {
    if (!done) {
      if (!inside) print "[" section "]" eol
      print key "=" value eol
    }
  }' "$file" >"$tmp"
chmod --reference="$file" "$tmp" 2>/dev/null || true
mv "$tmp" "$file"
trap - EXIT
