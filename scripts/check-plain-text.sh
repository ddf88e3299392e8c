#!/usr/bin/env bash
# Fails when a message box or a tool tip could read outside text as markup: every message box of
# the program goes through core/forms/MessageBoxes (plain text), a box made by hand sets plain
# text itself (the print module, which stands apart), and a tool tip made from a program text
# (std::string) is escaped with plainToolTip.
# Usage: check-plain-text.sh [source root]   (default: the checkout's src/)
set -uo pipefail
root=${1:-"$(dirname "$0")/../src"}
cd "$root" || exit 2
failed=0

# Qt's static boxes take their format from the text: markup in a reply would be read.
while IFS= read -r hit; do
  echo "static message box (use core/forms/MessageBoxes.h): $hit"
  failed=1
done < <(grep -rnE 'QMessageBox::(information|warning|critical|question|about)[[:space:]]*\(' \
  --include=*.cpp --include=*.h . | grep -v '^\./core/forms/MessageBoxes\.cpp:')

# A box made by hand sets plain text in the same file.
while IFS= read -r file; do
  [ "$file" = "./core/forms/MessageBoxes.cpp" ] && continue
  if ! grep -q 'setTextFormat(Qt::PlainText)' "$file"; then
    echo "message box without plain text: $file"
    failed=1
  fi
done < <(grep -rlE 'QMessageBox[[:space:]]+[A-Za-z_]+[[:space:]]*[({]|new QMessageBox\b' --include=*.cpp .)

# Tool tips from program texts are escaped.
while IFS= read -r hit; do
  echo "tool tip from a program text (use plainToolTip): $hit"
  failed=1
done < <(grep -rnE 'setToolTip\((toQString|QString::fromStdString|QString::fromUtf8|QString::fromLocal8Bit)' \
  --include=*.cpp .)

exit $failed
