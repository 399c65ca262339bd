#!/bin/sh
# A checkout path with $, a backtick or a quote is refused at configure time
# with a message that says why; spaces and other letters are not.
#   checkout_path_cases.sh CMAKE SOURCE_DIR
set -u
cmake=$1 src=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail=0
# The check comes first in the top CMakeLists.txt: a copy of it alone is enough.
for name in 'a$HOME' 'a`true`' "it's" 'say "x"' 'a b' 'ä'; do
  mkdir "$work/$name"
  cp "$src/CMakeLists.txt" "$work/$name/"
  "$cmake" -S "$work/$name" -B "$work/$name/build" > "$work/log" 2>&1
  status=$?
  refused=0
  grep -q "holds a \$, a backtick or a quote" "$work/log" && refused=1
  case "$name" in
    *[\$\`\'\"]*) [ $status -ne 0 ] && [ $refused -eq 1 ] || { echo "FAIL: '$name' not refused:"; cat "$work/log"; fail=1; } ;;
    *) [ $refused -eq 0 ] || { echo "FAIL: '$name' refused:"; cat "$work/log"; fail=1; } ;;
  esac
done
[ $fail -ne 0 ] || echo "ok: \$, backticks and quotes refused, spaces and letters taken"
exit $fail
