#!/usr/bin/env bash
# A checkout path with a character some shell on the build's way would take
# as syntax ($, backticks, quotes, & ; | < > and tabs among them) is refused at
# configure time, naming the character; letters, digits, spaces, ._+,-@~ and
# non-ASCII characters are taken. Collects every failure.
#   checkout_path_cases.sh CMAKE SOURCE_DIR
source "$(dirname "$0")/case.sh"
cmake=$1 src=$2
tab=$'\t'
# The check comes first in the top CMakeLists.txt: a copy of it alone is enough.
# name : the character refused in it, "" for none
while IFS=':' read -r name refused; do
  name=${name//<TAB>/$tab} refused=${refused//<TAB>/$tab}
  mkdir "$work/$name"
  cp "$src/CMakeLists.txt" "$work/$name/"
  "$cmake" -S "$work/$name" -B "$work/$name/build" > "$work/log" 2>&1
  status=$?
  said=0
  # CMake wraps its message's lines.
  tr -s ' \n' '  ' < "$work/log" | grep -qF "holds the character '$refused' (0x" && said=1
  if [ -n "$refused" ]; then
    [ $status -ne 0 ] && [ $said -eq 1 ] || { fail "'$name' not refused for '$refused':"; cat "$work/log"; }
  elif tr -s ' \n' '  ' < "$work/log" | grep -qF "holds the character"; then
    fail "'$name' refused:"; cat "$work/log"
  fi
done <<'CASES'
a$HOME:$
a`true`:`
it's:'
say "x":"
w&touch<TAB>PWNED&x:&
a;b:;
a|b:|
a<b:<
a>b:>
a<TAB>b:<TAB>
a(b):(
a*b:*
a b:
ä 日本語:
v1.0_x+y,z-w@host~:
CASES
finish "shell syntax refused with the character named, the safe set taken"
