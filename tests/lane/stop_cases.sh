#!/bin/sh
# Stopping what an earlier run left, safely: a stale X server pid file must
# not get the process that now has that pid killed, and a lane's X11 wrapper
# stops its Wine server even when the X server's display file is gone (one
# made here for a prefix of its own, not to stop the lane's).
#   stop_cases.sh XDISPLAY_SH CMAKE WINERUN_CMAKE SOURCE_DIR
set -u
xdisplay=$1 cmake=$2 generator=$3 src=$4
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

"$cmake" -DOUTPUT="$work/wine-lane-x11" -DLANE=x64 -DPREFIX="$work/prefix" -DGRAPHICS=x11 \
  -DDISPLAY_FILE="$work/xorg/display" -DSOURCE_DIR="$src" -P "$generator" || exit 1
out=$("$work/wine-lane-x11" stop 2>&1) || { echo "FAIL: wine-lane-x11 stop without a display file: $out"; fail=1; }

[ $fail -ne 0 ] || echo "ok: stale files stopped nothing else"
exit $fail
