#!/usr/bin/env bash
# A headless Wayland desktop of our own: GNOME's compositor (mutter) with one
# virtual 1024x768 monitor, its session bus and its Xwayland, which X clients
# (Wine's X11 driver, xrandr, xdotool) use. Kept in one state folder, laid out
# as cmake/xdisplay.sh lays out its own, so the lanes' runner reads it alike:
#   wayland-display.sh start DIR     start it; DIR/display names Xwayland's display
#                                    once it answers, DIR/xauthority holds the
#                                    cookie mutter made for it, DIR/mutter.log its log
#   wayland-display.sh stop DIR      stop everything started in DIR
#   wayland-display.sh size DIR      print the screen's size as X clients see it
#   wayland-display.sh run DIR CMD...   as xdisplay.sh run
# Runs as whoever calls it, root or not; the compositor's runtime folder
# (XDG_RUNTIME_DIR) and session bus are private to it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}
dir=${2:-}
usage() { echo "usage: wayland-display.sh start|stop|size DIR | run DIR CMD..." >&2; exit 2; }
[ -n "$cmd" ] && [ -n "$dir" ] || usage
shift 2
[ "$cmd" != start ] || mkdir -p "$dir"
[ ! -d "$dir" ] || dir=$(cd "$dir" && pwd)

# Whether PID leads what was started in DIR: its command line names this
# script's serve step and this folder (a stale pid file may name another process).
ours() {
  local args
  args=$(tr '\0' '\n' 2>/dev/null < "/proc/$1/cmdline") || return 1
  grep -qx serve <<< "$args" && grep -qxF "$dir" <<< "$args"
}

# The compositor, its bus, Xwayland and the serve step share one process
# group, led by the serve step. The compositor is asked first: it then stops
# Xwayland and removes its sockets and lock files, and its bus and the
# serve step end with it. What is left of the group is ended after that.
stop_group() {
  ours "$1" || return 0
  local compositor members
  compositor=$(pgrep -g "$1" -x mutter) || true
  members=$(pgrep -g "$1") || true
  # shellcheck disable=SC2086
  if [ -n "$compositor" ] && kill -TERM $compositor 2>/dev/null; then wait_group "$1" 100; fi
  # The group may have started more meanwhile (the compositor itself, stopped
  # before it ran): each is known before it is signalled.
  members+=$'\n'$(pgrep -g "$1") || true
  if kill -TERM -- "-$1" 2>/dev/null; then
    wait_group "$1" 50
    members+=$'\n'$(pgrep -g "$1") || true
    kill -KILL -- "-$1" 2>/dev/null || true
    wait_group "$1" 50
  fi
  remove_locks "$members"
}

# wait_group PGID TENTHS: until the group has ended, TENTHS tenths of a second at most.
wait_group() {
  local n=0
  while kill -0 -- "-$1" 2>/dev/null && [ $n -lt "$2" ]; do sleep 0.1; n=$((n + 1)); done
}

# A compositor stopped while it still starts up leaves the X display locks it
# took, and their sockets: those whose lock names one of PIDS, all ended now.
remove_locks() {
  local lock holder number
  for lock in /tmp/.X[0-9]-lock /tmp/.X[0-9][0-9]-lock; do
    [ -f "$lock" ] && [ ! -L "$lock" ] && [ -O "$lock" ] || continue
    holder=$(tr -d ' \n' < "$lock" 2>/dev/null) || continue
    grep -qx -- "$holder" <<< "$1" || continue
    ! kill -0 "$holder" 2>/dev/null || continue
    number=${lock#/tmp/.X}
    number=${number%-lock}
    rm -f "$lock"
    [ ! -S "/tmp/.X11-unix/X$number" ] || [ ! -O "/tmp/.X11-unix/X$number" ] || rm -f "/tmp/.X11-unix/X$number"
  done
}

stop_all() {
  [ ! -f "$dir/mutter.pid" ] || stop_group "$(cat "$dir/mutter.pid")"
  rm -f "$dir/mutter.pid" "$dir/display"
  rm -rf "$dir/runtime"
}

case "$cmd" in
  start)
    for tool in mutter Xwayland dbus-run-session xrandr; do
      command -v $tool >/dev/null ||
        { echo "$tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
    done
    stop_all  # one left over from an interrupted run
    rm -f "$dir/xauthority"
    # Interrupted, it stops what it started and removes what it made.
    pid=
    trap '[ -z "$pid" ] || stop_group "$pid"; stop_all; rm -f "$dir/mutter.log" "$dir/xauthority"; exit 130' INT TERM HUP
    (umask 077 && mkdir "$dir/runtime")
    # Its own session and process group, so that stop reaches all of it.
    setsid bash "$here/wayland-display.sh" serve "$dir" </dev/null >"$dir/mutter.log" 2>&1 &
    pid=$!
    echo $pid > "$dir/mutter.pid"
    # Ready once the display is known and X clients with the cookie get an
    # answer from the virtual monitor.
    deadline=$((SECONDS + 60))
    while kill -0 $pid 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      # Named in the log, and on the command line of the Xwayland it runs.
      number=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$dir/mutter.log" | head -1)
      if [ -z "$number" ] && xwayland=$(pgrep -g $pid -x Xwayland); then
        number=$(tr '\0' '\n' 2>/dev/null < "/proc/${xwayland%%$'\n'*}/cmdline" | grep -x ':[0-9]*') || number=
      fi
      auth=$(find "$dir/runtime" -maxdepth 1 -name '.mutter-Xwaylandauth.*' 2>/dev/null | head -1)
      if [ -n "$number" ] && [ -n "$auth" ] && [ -s "$auth" ]; then
        (umask 077 && cp "$auth" "$dir/xauthority")
        if DISPLAY=$number XAUTHORITY=$dir/xauthority xrandr --current 2>/dev/null | grep -q '^Screen 0:.* current'; then
          echo "$number" > "$dir/display"
          echo "Xwayland of mutter on $number (log: $dir/mutter.log)"
          exit 0
        fi
      fi
      sleep 0.1
    done
    echo "could not start mutter and its Xwayland; see $dir/mutter.log:" >&2
    tail -n 5 "$dir/mutter.log" >&2
    # Mutter tries the displays :0 to :49 only, each also by its abstract
    # socket name, which any user can hold.
    held=$(awk '$NF ~ /^@\/tmp\/\.X11-unix\/X([0-9]|[1-4][0-9])$/ { held[$NF] = 1 }
                END { n = 0; for (k in held) n++; print n }' /proc/net/unix 2>/dev/null) || held=0
    [ "$held" != 50 ] ||
      echo "wayland-display: every X display name mutter tries, :0 to :49, is held (abstract sockets @/tmp/.X11-unix/X0 to X49, see /proc/net/unix)" >&2
    stop_group $pid
    rm -f "$dir/mutter.pid"
    exit 1
    ;;
  serve)
    # (Started by start, in the background, and left running as the group's
    # leader: its command line names DIR for stop.) Xwayland listens in
    # /tmp/.X11-unix, which mutter wants owned by root or by its user and
    # writable by all. Where there is no such folder, the compositor gets a
    # private one in a mount namespace of its own, and the system's /tmp
    # stays as it was: X clients outside reach Xwayland through its abstract
    # socket, which Linux keeps apart from the file system.
    export XDG_RUNTIME_DIR=$dir/runtime
    # No accessibility bus here: mutter 48's frames process would wait half
    # a minute for one before any X window gets its frame.
    export GTK_A11Y=none NO_AT_BRIDGE=1
    launch=(dbus-run-session -- mutter --headless --virtual-monitor 1024x768)
    # A mutter that can still be an X11 window manager is told to be a
    # compositor; one built without X11 has no such option and is one anyway.
    help=$(mutter --help 2>/dev/null) || true
    if grep -q -- '^ *--wayland ' <<< "$help"; then launch+=(--wayland); fi
    x11=/tmp/.X11-unix
    if [ -d "$x11" ] && [ ! -L "$x11" ] && { [ "$(stat -c %u "$x11")" = 0 ] || [ -O "$x11" ]; } &&
       [ $((0$(stat -c %a "$x11") & 022)) -eq $((022)) ]; then
      "${launch[@]}"
      exit
    fi
    echo "wayland-display: no /tmp/.X11-unix owned by root and writable by all: mutter gets a private one"
    namespace=(unshare --mount)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount)
    # A fresh /tmp with the socket folder; DIR, if it lies below /tmp,
    # reached again from the old one (the working folder keeps it).
    # shellcheck disable=SC2016
    "${namespace[@]}" bash -c '
      set -euo pipefail
      dir=$1; shift
      cd /tmp
      mount -t tmpfs -o mode=1777 widget-x11 /tmp
      mkdir /tmp/.X11-unix
      chmod 1777 /tmp/.X11-unix
      case $dir in
        /tmp/*) mkdir -p "$dir"; mount --no-canonicalize --bind "./${dir#/tmp/}" "$dir" ;;
      esac
      exec "$@"' namespace "$dir" "${launch[@]}"
    ;;
  stop)
    stop_all
    ;;
  size | run)
    exec bash "$here/xdisplay.sh" "$cmd" "$dir" "$@"
    ;;
  *) usage ;;
esac
