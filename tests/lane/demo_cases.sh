#!/usr/bin/env bash
# The demo's failure branches, reached with stand-ins put first on PATH: each
# must end the demo with exit code 1 and say what went wrong; words it has no
# use for end it with 2.
#   demo_cases.sh DEMO
set -uo pipefail
demo=$1
source "$(dirname "$0")/../../scripts/lib.sh"
# Beside the test, not in /tmp: the compositor may run with a /tmp of its own,
# where stand-ins in /tmp would not be seen.
work=$(mktemp -d "$PWD/demo-cases.XXXXXX")
at_exit rm -rf "$work"
# The demo's own temporary folders too, the screenshots it keeps included.
export TMPDIR=$work

# stand_in CASE NAME SCRIPT: a command NAME for CASE, its body SCRIPT (sh).
stand_in() {
  mkdir -p "$work/$1"
  printf '#!/bin/sh\n%s\n' "$3" > "$work/$1/$2"
  chmod +x "$work/$1/$2"
}
real_xdotool=$(command -v xdotool)
real_locale=$(command -v locale)

# A compositor that cannot start: the desktop asked for is not there.
stand_in no-compositor mutter 'exit 1'
# An X pointer read elsewhere than where the title put it.
stand_in pointer-elsewhere xdotool "case \"\$1\" in
  getmouselocation) echo 'x:5 y:5 screen:0 window:1' ;;
  *) exec '$real_xdotool' \"\$@\" ;;
esac"
# The demo's prefix not readied for Wine's Wayland driver: the locale gone
# the first time the lane asks for it there (once only, so a demo that missed
# the failure would go on). The lane checks the locale before it looks for
# the driver: this fails on a Wine without one too.
stand_in lane-fails locale "case \"\$WINEPREFIX\" in
  */demoprefix.*) [ -e '$work/lane-fails/asked' ] || { : > '$work/lane-fails/asked'; exit 0; } ;;
esac
exec '$real_locale' \"\$@\""

# CASE OPTION TEXT: the demo with CASE's stand-ins exits 1 and prints TEXT.
cases=(
  "no-compositor|--wayland|demo: the Wayland desktop did not start"
  "pointer-elsewhere||MISMATCH: the pointer, read with xdotool: expected 100 200, got 5 5"
  "lane-fails|--wayland-driver|wine-lane: the ja_JP.UTF-8 locale is missing"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name option text <<< "$row"
  status=0
  PATH=$work/$name:$PATH bash "$demo" ${option:+"$option"} > "$work/$name.log" 2>&1 || status=$?
  [ $status -eq 1 ] || fail "$name: exit code $status, not 1"
  grep -qF -- "$text" "$work/$name.log" || { fail "$name: no '$text' in its output:"; tail -n 15 "$work/$name.log"; }
done
# Words it has no use for, and a lane it does not know: exit code 2 and why,
# on standard error alone, before anything is built or started.
usage='^usage: bash scripts/demo.sh '
while IFS='|' read -r lane args text; do
  status=0
  # shellcheck disable=SC2086
  WIDGET_DEMO_LANE=$lane bash "$demo" $args > "$work/usage.out" 2> "$work/usage.err" || status=$?
  [ $status -eq 2 ] && [ ! -s "$work/usage.out" ] && grep -q -- "$text" "$work/usage.err" ||
    fail "$lane $args: exit code $status, output: $(cat "$work/usage.out" "$work/usage.err")"
done <<ROWS
x64|--bogus|$usage
x64|--wayland extra|$usage
i686|--wayland-driver --wayland|$usage
arm||WIDGET_DEMO_LANE is i686 (the shipped files) or x64, not arm
ROWS
finish "the demo ends with exit code 1 and says why, for each failure, and 2 for words it has no use for"
