#!/usr/bin/env bash
# A headless X server of our own (Xorg with the dummy video driver, configured
# by xorg-dummy.conf beside this script), kept in one state folder:
#   xdisplay.sh start DIR          start it on a display number it picks; DIR/display
#                                  names it (":1") once it answers, DIR/Xorg.log is its log,
#                                  DIR/xauthority holds the cookie a client needs (XAUTHORITY)
#   xdisplay.sh stop DIR           stop the server started in DIR
#   xdisplay.sh size DIR           print that screen's size ("1024x768")
#   xdisplay.sh run DIR CMD...     run CMD on that display, then put the screen size
#                                  and the pointer back if CMD left them changed (and fail)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: xdisplay.sh start|stop|size DIR | run DIR CMD..." >&2; exit 2; }
shift 2
[ "$cmd" != start ] || mkdir -p "$dir/conf.d"
[ ! -d "$dir" ] || dir=$(cd "$dir" && pwd)

# Empty when there is no answer (no server, no xdotool).
screen_size() { { xrandr --current 2>/dev/null || true; } | sed -n 's/^Screen 0:.* current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }
pointer() { { xdotool getmouselocation 2>/dev/null || true; } | sed -n 's/^x:\([0-9-]*\) y:\([0-9-]*\) .*/\1 \2/p'; }

# The display of the server started in DIR, for the commands that follow.
use_display() {
  DISPLAY=$(cat "$dir/display" 2>/dev/null) || { echo "no X server started in $dir" >&2; exit 2; }
  XAUTHORITY=$dir/xauthority
  export DISPLAY XAUTHORITY
}

# Whether PID is the server started in DIR: a stale pid file may name a
# process that has since taken the number, so its command line must show
# this folder's log. grep reads it all: stopping at the match (-q) would
# leave tr writing to a closed pipe, and pipefail would take that as no.
ours() {
  tr '\0' '\n' 2>/dev/null < "/proc/$1/cmdline" | grep -xF "$dir/Xorg.log" > /dev/null
}

stop_pid() {
  if ours "$1" && kill "$1" 2>/dev/null; then
    n=0
    while kill -0 "$1" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
  fi
}

stop_server() {
  [ ! -f "$dir/xorg.pid" ] || stop_pid "$(cat "$dir/xorg.pid")"
  rm -f "$dir/xorg.pid" "$dir/display"
}

case "$cmd" in
  start)
    command -v Xorg >/dev/null || { echo "Xorg is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
    command -v xauth >/dev/null || { echo "xauth is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
    stop_server  # one left over from an interrupted run
    # Only clients that hold this cookie may use the server: the tests and the
    # demo change its mode and move its pointer.
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    rm -f "$dir/xauthority"
    (umask 077 && : > "$dir/xauthority")
    # The server reads every cookie in the file; a client's entry names the
    # display, added once the server has picked its number. On xauth's
    # standard input (echo is the shell's own): a command line can be read
    # by every user from /proc.
    echo "add xdisplay/unix:0 MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$dir/xauthority" source -
    # A server being started when this script is interrupted goes with it.
    pid=
    trap '[ -z "$pid" ] || stop_pid "$pid"; exit 130' INT TERM HUP
    # Xorg picks a free display number itself (-displayfd without a number),
    # and writes it to fd 3 once it accepts clients: names others hold, or
    # files they put in /tmp/.X11-unix, cannot stop it. It listens on the
    # abstract socket alone, which clients try first: a socket file would
    # need /tmp/.X11-unix, which Xorg makes where it is missing, owned by its
    # user, and another user's X server or a compositor's Xwayland then
    # cannot use it. So /tmp/.X11-unix is left as it was found.
    : > "$dir/display.new"
    Xorg -config "$here/xorg-dummy.conf" -configdir "$dir/conf.d" -logfile "$dir/Xorg.log" \
      -auth "$dir/xauthority" -noreset -nolisten tcp -nolisten unix -displayfd 3 \
      3>"$dir/display.new" </dev/null >/dev/null 2>&1 &
    pid=$!
    n=0
    while kill -0 $pid 2>/dev/null && [ ! -s "$dir/display.new" ] && [ $n -lt 300 ]; do
      sleep 0.1
      n=$((n + 1))
    done
    if [ -s "$dir/display.new" ]; then
      number=$(tr -d '\n' < "$dir/display.new")
      echo "add :$number MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$dir/xauthority" source -
      echo $pid > "$dir/xorg.pid"
      echo ":$number" > "$dir/display"
      rm -f "$dir/display.new"
      echo "X server on :$number (log: $dir/Xorg.log)"
      exit 0
    fi
    stop_pid $pid
    echo "xdisplay: Xorg did not start$([ $n -lt 300 ] || echo " within 30 s"): $dir/Xorg.log says:" >&2
    grep -a '(EE)\|Fatal' "$dir/Xorg.log" 2>/dev/null | tail -5 >&2 || true
    exit 1
    ;;
  stop)
    stop_server
    ;;
  size)
    use_display
    screen_size
    ;;
  run)
    use_display
    size=$(screen_size)
    at=$(pointer)
    status=0
    "$@" || status=$?
    if [ "$(screen_size)" != "$size" ]; then
      echo "xdisplay: the screen was left at $(screen_size), not $size: restored" >&2
      xrandr -s "$size" || true
      [ $status -ne 0 ] || status=1
    fi
    if [ "$(pointer)" != "$at" ]; then
      echo "xdisplay: the pointer was left at $(pointer), not $at: restored" >&2
      # shellcheck disable=SC2086
      xdotool mousemove $at || true
      [ $status -ne 0 ] || status=1
    fi
    exit $status
    ;;
  *) echo "usage: xdisplay.sh start|stop|size DIR | run DIR CMD..." >&2; exit 2 ;;
esac
