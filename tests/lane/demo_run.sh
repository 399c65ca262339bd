#!/usr/bin/env bash
# The demo as a newcomer runs it, with its temporary folders in one of the
# test's own, which goes afterwards: the screenshots it keeps for a user do
# not pile up in /tmp at every run. On Xorg it must have kept a PNG of the
# whole screen at each of its two display modes.
#   demo_run.sh DEMO [OPTION]
set -uo pipefail
demo=$1
shift
source "$(dirname "$0")/../../scripts/lib.sh"
TMPDIR=$(mktemp -d "$PWD/demo-run.XXXXXX")
export TMPDIR
at_exit rm -rf "$TMPDIR"
status=0
bash "$demo" "$@" || status=$?
[ $status -eq 0 ] || exit $status
if [ $# -eq 0 ]; then
  for mode in 1-1024x768 2-640x480; do
    shot=$(find "$TMPDIR" -path "*/widget-demo-screens.*/$mode.png")
    [ -n "$shot" ] && [ "$(head -c 4 "$shot" | od -An -c | tr -d ' ')" = '211PNG' ] ||
      fail "no screenshot kept at $mode: $(find "$TMPDIR" -name '*.png')"
  done
fi
finish "the demo passed${1:+ with $1}, its screenshots kept where it said"
