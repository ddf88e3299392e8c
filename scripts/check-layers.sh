#!/usr/bin/env bash
# Fails when a source file includes a layer above its own, when a file outside the engine or a
# header of the engine's face includes the engine's internal folder, or when a models library links
# Qt Widgets (see ARCHITECTURE.md).
# Usage: check-layers.sh [source root]   (default: the checkout's src/)
set -uo pipefail
root=${1:-"$(dirname "$0")/../src"}
cd "$root" || exit 2

# folder -> the project folders its files may include (besides the system and Qt headers)
allowed() {
  case "$1" in
    base) echo "base" ;;
    engine | engine/internal) echo "base engine engine/internal" ;;
    core) echo "base engine core" ;;
    core/forms) echo "base engine core core/forms" ;;
    device/image) echo "base engine core device/image" ;;
    device/link) echo "base engine core device/link" ;;
    device/transfer) echo "base engine core device/image device/link device/transfer" ;;
    device/bridge) echo "base engine core device/image device/link device/transfer device/bridge" ;;
    device/forms) echo "base engine core core/forms device/image device/link device/transfer device/bridge device/forms" ;;
    web) echo "base engine core web" ;;
    web/forms) echo "base engine core core/forms web web/forms" ;;
    app) echo "base engine core device/image device/link device/transfer web app" ;;
    library | library/*) echo "base engine core core/forms device/image device/link device/transfer device/bridge device/forms web web/forms app library" ;;
    # The program's models reach the device link's bridge, never its dialogs.
    main/models) echo "base engine core device/image device/link device/transfer device/bridge web app library library/models main/models printmodule/api" ;;
    main | main/*) echo "base engine core core/forms device/image device/link device/transfer device/bridge device/forms web web/forms app library library/models library/forms main printmodule/api" ;;
    # The batch tool: below it the same layers as the program, and the program's image hand-over.
    batch/models) echo "base engine core device/image device/link device/transfer web app main/models batch/models" ;;
    batch/forms) echo "base engine core core/forms device/image device/link device/transfer device/bridge device/forms web app main/models batch/models batch/forms" ;;
    # The print module stands apart: the program sees its C face (api/) only.
    printmodule/api) echo "printmodule/api" ;;
    printmodule) echo "printmodule printmodule/api" ;;
    printmodule/forms) echo "printmodule printmodule/api printmodule/forms" ;;
    *) echo "" ;;
  esac
}

# Qt below the line: none in base and engine; no widget or GUI module outside forms and the GUI layers.
no_qt='^(base|engine|engine/internal)$'
no_widgets='^(core|device/image|device/link|device/transfer|device/bridge|web|app|library/models|main/models|batch/models|printmodule|printmodule/api)$'

widget_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets|QtGui)?/?Q(Widget|Dialog|MainWindow|Label|PushButton|ToolButton|LineEdit|TableView|TableWidget|TreeView|TreeWidget|ListView|ListWidget|ComboBox|MessageBox|Application|Menu|Action|TabWidget|Splitter|[A-Z][a-z]*Layout|Frame|ScrollArea|CheckBox|RadioButton|SpinBox|ProgressBar|TextEdit|PlainTextEdit|TextBrowser|StatusBar|ToolBar|GroupBox)([^A-Za-z0-9_]|$)'
project_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
qt_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q'

# One pass over every include line; the rules of each folder are looked up once.
status=0
declare -A rules
while IFS= read -r file; do
  dir=${file%/*}
  dir=${dir#./}
  [ -n "${rules[$dir]+x}" ] && continue
  rules[$dir]=" $(allowed "$dir") "
  if [ "${rules[$dir]}" = "  " ]; then
    echo "$file: folder '$dir' has no layer rule" >&2
    status=1
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sort)

while IFS= read -r hit; do
  file=${hit%%:*}
  line=${hit#*:}
  dir=${file%/*}
  dir=${dir#./}
  ok=${rules[$dir]}
  [ "$ok" = "  " ] && continue
  if [[ $line =~ $project_re ]]; then
    inc=${BASH_REMATCH[1]}
    # a file beside it (moc output)
    case "$inc" in */*) ;; *) continue ;; esac
    target=${inc%/*}
    top=${target%%/*}
    # Only the engine itself reaches behind its face, and not from the face's headers, which
    # other layers include.
    if [ "$target" = engine/internal ]; then
      if [ "$dir" = engine ] && [[ $file == *.h ]]; then
        echo "$file: a face header of the engine includes \"$inc\", an internal header" >&2
        status=1
        continue
      fi
      case "$dir" in engine | engine/internal) continue ;; esac
      echo "$file: includes \"$inc\", an internal header of the engine" >&2
      status=1
      continue
    fi
    case "$ok" in *" $target "*) continue ;; esac
    # Within main: models below controllers below forms.
    case "$dir/$target" in
      main/models/main/controllers | main/models/main/forms | main/controllers/main/forms)
        echo "$file: includes \"$inc\" from a layer above or beside it" >&2
        status=1
        continue ;;
    esac
    # library and main may include their own subfolders freely
    case "$dir" in library | library/*) [ "$top" = library ] && continue ;; main | main/*) [ "$top" = main ] && continue ;; esac
    echo "$file: includes \"$inc\" from a layer above or beside it" >&2
    status=1
  elif [[ $dir =~ $no_qt && $line =~ $qt_re ]]; then
    echo "$file: Qt header in a layer that is free of Qt" >&2
    status=1
  elif [[ $dir =~ $no_widgets && $line =~ $widget_re ]]; then
    echo "$file: widget or GUI header outside a forms folder" >&2
    status=1
  fi
done < <(find . \( -name '*.h' -o -name '*.cpp' \) -exec grep -HE '^[[:space:]]*#[[:space:]]*include' {} + | sort)

# Links: no models library (a target named ir*models) reaches Qt6::Widgets, directly or through
# the libraries it links. The links are read from the CMake files' ir_link, ir_link_private and
# target_link_libraries calls (comments dropped, a call may span lines).
declare -A links
while read -r target deps; do
  links[$target]+=" $deps"
done < <(find . -name CMakeLists.txt -exec sed 's/#.*//' {} + | tr '\n' ' ' |
  grep -oE '(^|[^A-Za-z0-9_])(ir_link|ir_link_private|target_link_libraries)[[:space:]]*\([^)]*\)' |
  sed -E 's/^[^(]*\(//; s/\)$//; s/(^|[[:space:]])(PUBLIC|PRIVATE|INTERFACE)([[:space:]]|$)/ /g')

# The chain from $1 to Qt6::Widgets, empty when there is none.
widgets_path() {
  local -A seen=()
  local -a queue=("$1")
  local -A from=()
  while [ ${#queue[@]} -gt 0 ]; do
    local t=${queue[0]}
    queue=("${queue[@]:1}")
    for d in ${links[$t]-}; do
      [ -n "${seen[$d]+x}" ] && continue
      seen[$d]=1
      from[$d]=$t
      if [ "$d" = Qt6::Widgets ]; then
        local chain=$d
        while [ "$d" != "$1" ]; do
          d=${from[$d]}
          chain="$d -> $chain"
        done
        echo "$chain"
        return
      fi
      queue+=("$d")
    done
  done
}

models=0
for target in "${!links[@]}"; do
  case "$target" in ir*models) ;; *) continue ;; esac
  models=$((models + 1))
  chain=$(widgets_path "$target")
  if [ -n "$chain" ]; then
    echo "CMake: the models library $target links Qt Widgets: $chain" >&2
    status=1
  fi
done
if [ $models -eq 0 ]; then
  echo "CMake: no models library found in the links" >&2
  status=1
fi
exit $status
