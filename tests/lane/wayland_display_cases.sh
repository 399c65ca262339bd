#!/usr/bin/env bash
# The Wayland display wrapper, each case in a mount and network namespace of
# its own with a fresh /tmp (the wrapper's folder, if it lies below /tmp,
# bound there again): with /tmp/.X11-unix missing, owned by root and writable
# by all, not writable by all (which mutter refuses), or a link to a folder
# elsewhere (not followed), Xwayland answers X clients that hold the cookie
# the wrapper hands on, and stop ends every process it started, removes its
# runtime folder and leaves /tmp as it was found; start interrupted by each
# signal it traps stops and removes what it started, and stop removes the
# display locks and sockets its group left, also those of processes the
# compositor killed or left behind, never another user's, a FIFO, or one
# whose holder was never in the group; a group deaf to TERM is killed; the
# runtime folder is the user's alone; with every display name mutter tries held, start says so (a stale
# pid file: stop_cases.sh).
# Collects every failure.
#   wayland_display_cases.sh WAYLAND_DISPLAY_SH
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
wrapper=$(realpath "$1")
command -v mutter > /dev/null || { echo "FAIL: mutter is not installed"; exit 1; }

# In the namespace a user other than root is root of a user namespace of its
# own, as the wrapper itself makes one where it needs to.
namespace=(unshare --mount --net)
[ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --net)

# run_case X11 ENDING: one case. X11 is the socket folder's mode, "none" or
# "link"; ENDING is "answer" (start, a client, stop), a signal sent to start
# once mutter runs, or "held" (every name mutter tries taken first). Prints
# FAIL lines for what went wrong.
run_case() {
  # shellcheck disable=SC2016
  "${namespace[@]}" bash -c '
    wrapper=$1 x11=$2 ending=$3
    set -m   # start in the background still takes INT
    # The old /tmp, reached through the working folder while the new one is mounted.
    cd /tmp
    mount -t tmpfs -o mode=1777 wayland-case /tmp || { echo "FAIL: no tmpfs for /tmp"; exit 0; }
    here=${wrapper%/*} top=/tmp/case
    case $here in
      /tmp/*) top=/tmp/${here#/tmp/}; top=${top%%/"${top#/tmp/*/}"}
              mkdir -p "$here" && mount --no-canonicalize --bind "./${here#/tmp/}" "$here" || { echo "FAIL: $here not bound"; exit 0; } ;;
    esac
    cd /
    case $x11 in
      none) ;;
      link) mkdir -m 1777 /tmp/elsewhere; ln -s /tmp/elsewhere /tmp/.X11-unix ;;
      *) mkdir /tmp/.X11-unix && chmod "$x11" /tmp/.X11-unix ;;
    esac
    listing() { find /tmp -path /tmp/case -prune -o -path "$top" -prune -o -printf "%p %m\n" | sort; }
    found=$(listing)
    mkdir /tmp/case
    d=/tmp/case/d
    # lead COMMANDS [FILE...]: a serve step of $d leading a group of its own
    # that runs COMMANDS, as start makes one, named in $d/mutter.pid and in
    # pid once /tmp/case/ready and each FILE are there (10 s at most).
    lead() {
      local commands=$1 n=0 f
      shift
      set +m
      setsid bash -c "echo \$\$ > /tmp/case/leader; $commands" serve $d 2> /dev/null &
      disown $!  # the deaf group is killed at last: no word of it
      for f in /tmp/case/ready "$@"; do
        while [ ! -e $f ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
      done
      pid=$(cat /tmp/case/leader)
      echo $pid > $d/mutter.pid
    }
    case $ending in
      answer)
        out=$(bash "$wrapper" start $d 2>&1) || { echo "FAIL: start: $out"; exit 0; }
        pid=$(cat $d/mutter.pid)
        [ "$(stat -c %a $d/runtime)" = 700 ] || echo "FAIL: the runtime folder is open to others: $(stat -c %a $d/runtime)"
        DISPLAY=$(cat $d/display) XAUTHORITY=$d/xauthority xrandr --current --verbose 2> /dev/null |
          grep -q "RANDR Emulation" || echo "FAIL: Xwayland does not answer with the cookie handed on"
        [ ! -d /tmp/elsewhere ] || [ -z "$(ls -A /tmp/elsewhere)" ] ||
          echo "FAIL: the link /tmp/.X11-unix was followed: $(ls -A /tmp/elsewhere)"
        bash "$wrapper" stop $d || echo "FAIL: stop failed"
        [ ! -e $d/runtime ] || echo "FAIL: the runtime folder outlives stop (the next start fails)"
        [ ! -e $d/display ] || echo "FAIL: the display file outlives stop" ;;
      held)
        python3 -c "
import socket, sys, time
held = []
for n in range(50):
    s = socket.socket(socket.AF_UNIX)
    s.bind(\"\\0/tmp/.X11-unix/X%d\" % n)
    s.listen()
    held.append(s)
open(sys.argv[1], \"w\").close()
time.sleep(600)" /tmp/case/held &
        holder=$!
        n=0
        while [ ! -e /tmp/case/held ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
        status=0
        out=$(bash "$wrapper" start $d 2>&1 > /dev/null) || status=$?   # said on standard error
        kill $holder; wait $holder 2> /dev/null
        rm /tmp/case/held
        [ $status -eq 1 ] && grep -q "is held" <<< "$out" ||
          echo "FAIL: with :0 to :49 held, start: exit $status: $out"
        # In this namespace only: another run of these cases uses the same names.
        pid=$(pgrep --ns $$ --nslist mnt -f "wayland-display.sh serve $d") ;;
      lock)
        # A compositor ended by stop before it took its display locks away: a
        # group member holds :7, :6, :9, :90 and :99 until stop ends it; :8
        # names a process that ended and was never in the group. The socket
        # of :6 and the lock of :5 are another user'"'"'s, :4 is a link to the lock
        # of :7 and :1 a FIFO: those stay.
        cat > /tmp/case/member.sh <<"EOF"
for n in 7 6 9 90 99 5; do printf "%10d\n" $$ > /tmp/.X$n-lock; done
for n in 7 6; do python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" /tmp/.X11-unix/X$n; done
# Only root makes another user'"'"'s files (unmapped in a user namespace of its own).
! chown 65534 /tmp/.X5-lock /tmp/.X11-unix/X6 2> /dev/null || : > /tmp/case/others
ln -s /tmp/.X7-lock /tmp/.X4-lock
: > /tmp/case/ready
exec sleep 600
EOF
        set +m
        mkdir $d
        decoy=$(sh -c "echo \$\$")
        printf "%10d\n" $decoy > /tmp/.X8-lock
        mkfifo /tmp/.X1-lock
        chown 65534 /tmp/.X1-lock 2> /dev/null || true  # root alone can
        lead "bash /tmp/case/member.sh & wait"
        status=0
        timeout 60 bash "$wrapper" stop $d || status=$?
        [ $status -eq 0 ] || echo "FAIL: stop failed or did not end: exit $status"
        [ ! -e /tmp/.X7-lock ] && [ ! -e /tmp/.X11-unix/X7 ] ||
          echo "FAIL: the lock and socket of :7, held by the group until stop, outlive it"
        for n in 6 9 90 99; do
          [ ! -e /tmp/.X$n-lock ] || echo "FAIL: the lock of :$n, held by the group until stop, outlives it"
        done
        [ -p /tmp/.X1-lock ] || echo "FAIL: stop removed the FIFO /tmp/.X1-lock"
        [ -e /tmp/.X8-lock ] || echo "FAIL: stop removed the lock of :8, whose holder was never in the group"
        if [ -e /tmp/case/others ]; then
          [ -e /tmp/.X5-lock ] || echo "FAIL: stop removed the lock of :5, another user'"'"'s"
          [ -S /tmp/.X11-unix/X6 ] || echo "FAIL: stop removed the socket of :6, another user'"'"'s"
        fi
        [ -L /tmp/.X4-lock ] || echo "FAIL: stop removed the lock of :4, a link to one of the group'"'"'s"
        rm -f /tmp/.X1-lock /tmp/.X4-lock /tmp/.X5-lock /tmp/.X8-lock /tmp/.X11-unix/X6 ;;
      late)
        # Processes of the group that hold display locks and end without
        # removing them: :3, started with the compositor, which kills it when
        # asked to stop; :4 and :5, which it then leaves behind, the second
        # ignoring TERM; :2, which :4 starts when it gets TERM.
        mkdir /tmp/case/bin $d
        cat > /tmp/case/late.sh <<"EOF"
case $1 in
  4) trap "bash /tmp/case/late.sh 2 & exit 0" TERM ;;
  5) trap "" TERM ;;
esac
echo $$ > /tmp/case/late$1.pid
printf "%10d\n" $$ > /tmp/.X$1-lock
while :; do sleep 0.1; done
EOF
        cat > /tmp/case/bin/mutter <<"EOF"
#!/bin/bash
trap "kill -KILL \$(cat /tmp/case/late3.pid); bash /tmp/case/late.sh 4 & bash /tmp/case/late.sh 5 & exit 0" TERM
: > /tmp/case/ready
while :; do sleep 0.1; done
EOF
        chmod +x /tmp/case/bin/mutter
        lead "bash /tmp/case/late.sh 3 & /tmp/case/bin/mutter & wait" /tmp/.X3-lock
        bash "$wrapper" stop $d || echo "FAIL: stop failed"
        for n in 2 3 4 5; do
          [ ! -e /tmp/.X$n-lock ] ||
            echo "FAIL: the lock of :$n, held by what the compositor left in the group, outlives stop"
        done ;;
      deaf)
        # A group deaf to TERM, its compositor and leader too: stop waits for
        # the compositor, then for the group, and kills it.
        mkdir /tmp/case/bin $d
        cat > /tmp/case/bin/mutter <<"EOF"
#!/bin/bash
: > /tmp/case/ready
while :; do sleep 0.1; done
EOF
        chmod +x /tmp/case/bin/mutter
        lead "trap \"\" TERM; /tmp/case/bin/mutter & wait"
        status=0
        timeout 60 bash "$wrapper" stop $d || status=$?
        [ $status -eq 0 ] || echo "FAIL: stop failed or did not end: exit $status" ;;
      *)
        bash "$wrapper" start $d > /tmp/case/out 2>&1 &
        start=$!
        set +m
        n=0 pid=
        until [ -n "$pid" ] && pgrep -g "$pid" -x mutter > /dev/null || [ $n -eq 300 ]; do
          sleep 0.1; n=$((n + 1)); pid=$(cat $d/mutter.pid 2> /dev/null)
        done
        [ -n "$pid" ] || echo "FAIL: no mutter started: $(cat /tmp/case/out)"
        if ! kill -0 $start 2> /dev/null; then
          # Started in full before the signal could reach it (a busy
          # machine): no interrupted start to look at; tried again.
          wait $start
          bash "$wrapper" stop $d > /dev/null 2>&1
          echo again
        else
          kill -s "$ending" $start
          status=0
          wait $start || status=$?
          [ $status -eq 130 ] || echo "FAIL: start, sent $ending, ended with exit $status: $(cat /tmp/case/out)"
          left=$(ls -A $d)
          [ -z "$left" ] || echo "FAIL: start, sent $ending, left in its folder:" $left
        fi
        rm /tmp/case/out ;;
    esac
    if [ -n "$pid" ] && kill -0 -- "-$pid" 2> /dev/null; then
      echo "FAIL: processes of the group $pid outlive the wrapper"; kill -KILL -- "-$pid"
    fi
    rm -rf /tmp/case
    [ "$(listing)" = "$found" ] || echo "FAIL: /tmp not left as found: $(diff <(echo "$found") <(listing) | tr "\n" " ")"
  ' case "$wrapper" "$1" "$2"
}

# name | /tmp/.X11-unix | how start ends
while IFS='|' read -r name x11 ending; do
  for _ in 1 2 3; do
    out=$(run_case "$x11" "$ending")
    [ "$out" = again ] || break
  done
  [ "$out" != again ] || out="start was done before the signal reached it, three times"
  [ -z "$out" ] || fail "$name: $out"
done <<'CASES'
no /tmp/.X11-unix|none|answer
/tmp/.X11-unix root's, writable by all|1777|answer
/tmp/.X11-unix not writable by all|755|answer
/tmp/.X11-unix a link|link|answer
Ctrl-C during start|none|INT
TERM during start|1777|TERM
the terminal closed during start|1777|HUP
every name mutter tries held|1777|held
a display lock the group left|1777|lock
a display lock held past the compositor|1777|late
a group deaf to TERM|1777|deaf
CASES

finish "Xwayland answers in each case; stop, an interrupted start and a failed one leave nothing running and /tmp as found"
