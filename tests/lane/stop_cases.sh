#!/usr/bin/env bash
# Stopping what an earlier run left, safely: a stale display server pid file
# (Xorg's or mutter's) must not get the process that now has that pid killed,
# and the runner stops an
# X11 prefix's Wine server even when the X server's display file is gone (a
# prefix of this case's own, not to stop the lane's), and removes the server's
# folder of a prefix, and of no other. Collects every failure.
#   stop_cases.sh XDISPLAY_SH WAYLAND_DISPLAY_SH WINE_LANE_SH
source "$(dirname "$0")/case.sh"
xdisplay=$1 wayland=$2 runner=$3
setsid sleep 300 &  # a group leader, as the servers are
other=$!
at_exit kill "$other"

# Each display wrapper with the pid file it writes.
for row in "$xdisplay xorg.pid" "$wayland mutter.pid"; do
  wrapper=${row% *} pidfile=${row##* }
  echo $other > "$work/$pidfile"
  echo :99 > "$work/display"
  bash "$wrapper" stop "$work" || fail "${wrapper##*/} stop failed on a stale pid file"
  kill -0 $other 2> /dev/null || fail "${wrapper##*/} stop killed process $other, which it did not start"
  [ ! -e "$work/$pidfile" ] && [ ! -e "$work/display" ] || fail "${wrapper##*/}: the stale pid and display files are still there"
done

out=$(bash "$runner" x64 "$work/prefix" --x11 "$work/xorg/display" stop 2>&1) ||
  fail "stop of an X11 prefix without a display file: $out"
# The server folders Wine names after a prefix's device and inode.
server_folder() { stat -c '%d %i' "$1" | { read -r d i; printf '/tmp/.wine-%s/server-%x-%x' "$(id -u)" "$d" "$i"; }; }
mkdir "$work/stopped" "$work/kept"
stopped=$(server_folder "$work/stopped") kept=$(server_folder "$work/kept")
mkdir -p "$stopped" "$kept"
touch "$stopped/lock" "$kept/lock"
at_exit rm -rf "$stopped" "$kept"
bash "$runner" x64 "$work/stopped" stop || fail "stop of a prefix whose server has ended failed"
[ ! -e "$stopped" ] || fail "stop left the prefix's server folder $stopped"
[ -e "$kept/lock" ] || fail "stop removed another prefix's server folder $kept"

finish "stale files stopped nothing else"
