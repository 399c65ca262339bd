#!/usr/bin/env bash
# The lane's Windows programs, and every program they start, run without
# address randomization (see wine-lane.sh): read from the personality of
# ping.exe, which cmd.exe, started by the lane, starts. Read from this side:
# a file read from inside Wine is opened by the wineserver, and Wine 10 no
# longer starts a Unix program through start.exe /unix.
#   randomize_case.sh LANE PREFIX
source "$(dirname "$0")/case.sh"
set -e
lane=$1 prefix=$2
runner=
stop_runner() { [ -z "$runner" ] || kill "$runner" 2>/dev/null || true; }
at_exit stop_runner
# Into a file: Wine's services would hold a pipe open.
wine_lane "$lane" "$prefix" run cmd /c "ping -n 30 127.0.0.1 > nul" > "$work/out" 2>&1 &
runner=$!

# The ping of this prefix among this user's processes (Wine names the
# process after the program, without .exe).
find_ping() {
  local p
  for p in /proc/[0-9]*; do
    [ -O "$p" ] || continue
    case "$(cat "$p/comm" 2> /dev/null)" in ping | ping.exe) ;; *) continue ;; esac
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    echo "${p#/proc/}"
    return 0
  done
  return 1
}
pid='' waited=0
while [ -z "$pid" ] && [ $waited -lt 600 ] && kill -0 "$runner" 2>/dev/null; do
  pid=$(find_ping) || { sleep 0.1; waited=$((waited + 1)); }
done
[ -n "$pid" ] || {
  echo "FAIL: no ping.exe of the lane's prefix within $((waited / 10)) s (the lane said: '$(cat "$work/out")')"
  exit 1
}
personality=$(cat "/proc/$pid/personality" 2>/dev/null) || personality=
kill "$pid" 2>/dev/null || true
case "$personality" in
  *[!0-9a-f]* | '') echo "FAIL: not a personality of process $pid: '$personality'"; exit 1 ;;
esac
# ADDR_NO_RANDOMIZE
if [ $((0x$personality & 0x40000)) -eq 0 ]; then
  echo "FAIL: a program started in the lane runs with address randomization (personality $personality)"
  exit 1
fi
echo "ok: no address randomization (ping.exe, process $pid, personality $personality)"
