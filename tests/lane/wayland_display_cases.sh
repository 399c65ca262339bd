#!/usr/bin/env bash
# The Wayland display wrapper, each case in a mount namespace of its own with
# a fresh /tmp: with /tmp/.X11-unix missing, owned by root and writable by
# all, or not writable by all (which mutter refuses), Xwayland answers X
# clients that hold the cookie the wrapper hands on; stop ends every process
# it started and leaves /tmp as it was found (a stale pid file: stop_cases.sh).
# Collects every failure.
#   wayland_display_cases.sh WAYLAND_DISPLAY_SH
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
wrapper=$1
command -v mutter > /dev/null || { echo "FAIL: mutter is not installed"; exit 1; }

# In the namespace a user other than root is root of a user namespace of its
# own, as the wrapper itself makes one where it needs to.
namespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount)

# case X11_MODE: runs one case; X11_MODE is the socket folder's mode, or none.
# Prints FAIL lines for what went wrong.
run_case() {
  # shellcheck disable=SC2016
  "${namespace[@]}" bash -c '
    wrapper=$1 mode=$2
    mount -t tmpfs -o mode=1777 wayland-case /tmp || { echo "FAIL: no tmpfs for /tmp"; exit 0; }
    if [ "$mode" != none ]; then mkdir /tmp/.X11-unix && chmod "$mode" /tmp/.X11-unix; fi
    listing() { find /tmp -path /tmp/case -prune -o -printf "%p %m\n" | sort; }
    found=$(listing)
    mkdir /tmp/case
    out=$(bash "$wrapper" start /tmp/case/d 2>&1) || { echo "FAIL: start: $out"; exit 0; }
    pid=$(cat /tmp/case/d/mutter.pid)
    DISPLAY=$(cat /tmp/case/d/display) XAUTHORITY=/tmp/case/d/xauthority xrandr --current --verbose 2> /dev/null |
      grep -q "RANDR Emulation" || echo "FAIL: Xwayland does not answer with the cookie handed on"
    bash "$wrapper" stop /tmp/case/d || echo "FAIL: stop failed"
    ! kill -0 -- "-$pid" 2> /dev/null || { echo "FAIL: processes of the group $pid outlive stop"; kill -KILL -- "-$pid"; }
    [ ! -e /tmp/case/d/display ] || echo "FAIL: the display file outlives stop"
    [ "$(listing)" = "$found" ] || echo "FAIL: /tmp not left as found: $(diff <(echo "$found") <(listing) | tr "\n" " ")"
  ' case "$wrapper" "$1"
}

for mode in none 1777 755; do
  out=$(run_case "$mode")
  [ -z "$out" ] || fail "/tmp/.X11-unix $mode: $out"
done

finish "Xwayland answers in each case, and stop leaves nothing running and /tmp as found"
