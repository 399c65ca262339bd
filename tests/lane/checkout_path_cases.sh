#!/usr/bin/env bash
# A checkout path with $, a backtick or a quote is refused at configure time
# with a message that says why; spaces and other letters are not. Collects
# every failure.
#   checkout_path_cases.sh CMAKE SOURCE_DIR
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
cmake=$1 src=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# The check comes first in the top CMakeLists.txt: a copy of it alone is enough.
for name in 'a$HOME' 'a`true`' "it's" 'say "x"' 'a b' 'ä'; do
  mkdir "$work/$name"
  cp "$src/CMakeLists.txt" "$work/$name/"
  "$cmake" -S "$work/$name" -B "$work/$name/build" > "$work/log" 2>&1
  status=$?
  refused=0
  grep -q "holds a \$, a backtick or a quote" "$work/log" && refused=1
  case "$name" in
    *[\$\`\'\"]*) [ $status -ne 0 ] && [ $refused -eq 1 ] || { fail "'$name' not refused:"; cat "$work/log"; } ;;
    *) [ $refused -eq 0 ] || { fail "'$name' refused:"; cat "$work/log"; } ;;
  esac
done
finish "\$, backticks and quotes refused, spaces and letters taken"
