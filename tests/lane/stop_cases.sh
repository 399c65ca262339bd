#!/bin/sh
# Stopping what an earlier run left, safely: a stale X server pid file must
# not get the process that now has that pid killed, and the lane's X11
# wrapper stops its Wine server even when the X server's display file is gone.
#   stop_cases.sh XDISPLAY_SH WINE_LANE_X11
set -u
xdisplay=$1 lane_x11=$2
work=$(mktemp -d) || exit 1
sleep 300 &
other=$!
trap 'kill $other 2>/dev/null; rm -rf "$work"' EXIT
fail=0

echo $other > "$work/xorg.pid"
echo :99 > "$work/display"
sh "$xdisplay" stop "$work" || { echo "FAIL: xdisplay.sh stop failed on a stale pid file"; fail=1; }
kill -0 $other 2>/dev/null || { echo "FAIL: xdisplay.sh stop killed process $other, which is no X server of its"; fail=1; }
[ ! -e "$work/xorg.pid" ] && [ ! -e "$work/display" ] || { echo "FAIL: the stale pid and display files are still there"; fail=1; }

out=$("$lane_x11" stop 2>&1) || { echo "FAIL: wine-lane-x11 stop without a display file: $out"; fail=1; }

[ $fail -ne 0 ] || echo "ok: stale files stopped nothing else"
exit $fail
