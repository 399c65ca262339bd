#!/bin/sh
# Runs Windows programs of one test lane under Wine, in the lane's own prefix.
#   wine-lane.sh run PROGRAM [ARGS...]   run one program (the test emulator)
#   wine-lane.sh start                   make the prefix if needed, start the lane's wineserver
#   wine-lane.sh stop                    stop the lane's wineserver
#   wine-lane.sh prepare                 make the prefix if needed, start nothing
# WIDGET_LANE (i686 or x64) and WINEPREFIX come from the generated wrapper;
# WIDGET_GRAPHICS=x11 makes the prefix use Wine's X11 driver on $DISPLAY
# (read from the file WIDGET_XDISPLAY_FILE names, when set) instead of null.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
: "${WIDGET_LANE:?}" "${WINEPREFIX:?}"
cmd=${1:-}
[ $# -gt 0 ] && shift
export WINEDEBUG=-all
# No Mono or Gecko installers, and no menu entries or file associations
# written into the user's desktop folders.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Code page 932, as on the target systems: without the locale the installer's
# Japanese names would be something else.
if [ "$cmd" != stop ]; then
  locales=$(locale -a 2>/dev/null) || locales=
  if ! grep -qix 'ja_JP.utf8' <<EOF
$locales
EOF
  then
    echo "wine-lane: the ja_JP.UTF-8 locale is missing (Wine's code page 932): scripts/install-deps.sh adds it" >&2
    exit 1
  fi
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
fi

case "$WIDGET_LANE" in
  i686)
    export WINEARCH=win32
    loader=/usr/lib/wine/wine
    # i386 programs run natively where the machine can, else under qemu:
    # registered in a private namespace, which leaves the machine's own
    # setting untouched, or through the machine's own entry. Chosen once per
    # command, before any output is sent away; i386-path.sh says why when
    # nothing works. The probe is the build's, beside the lane's prefixes;
    # a prefix elsewhere (the demo's) gets one written for the occasion, in
    # a folder of its own that no other user can put a program into.
    choose_path() {
      probe=$(dirname "$WINEPREFIX")/i386-probe own=
      if [ ! -x "$probe" ]; then
        own=$(mktemp -d) || exit 1
        probe=$own/i386-probe
        sh "$here/i386-probe.sh" "$probe" || { rm -rf "$own"; exit 1; }
      fi
      status=0
      i386_path=$("$here/i386-path.sh" "$probe") || status=$?
      [ -z "$own" ] || rm -rf "$own"
      [ $status -eq 0 ] || exit 1
    }
    in_lane() {
      if [ "$i386_path" = namespace ]; then
        unshare --user --map-root-user --mount "$here/i386-binfmt.sh" "$@"
      else
        "$@"
      fi
    }
    ;;
  x64)
    export WINEARCH=win64
    loader=/usr/lib/wine/wine64
    choose_path() { :; }
    # This loader has no preloader to keep its heap out of the way: Linux 6.9
    # and later start a 64-bit program's heap anywhere in the gigabyte above
    # it, and about one start in 8,000 it covers the page where Wine maps the
    # shared user data ("failed to map the shared user data"), so the program
    # never starts. Without address randomization, which the programs Wine
    # starts inherit, the heap stays just above the loader. (32-bit programs
    # get 32 MiB of randomization, short of that page.)
    in_lane() { setarch -R "$@"; }
    ;;
  *) echo "unknown lane $WIDGET_LANE" >&2; exit 2 ;;
esac
server=/usr/lib/wine/wineserver

graphics=${WIDGET_GRAPHICS:-null}
if [ "$graphics" = x11 ] && [ -n "${WIDGET_XDISPLAY_FILE:-}" ] && [ "$cmd" != stop ]; then
  DISPLAY=$(cat "$WIDGET_XDISPLAY_FILE" 2>/dev/null) ||
    { echo "no X server started: $WIDGET_XDISPLAY_FILE is missing" >&2; exit 2; }
  XAUTHORITY=$(dirname "$WIDGET_XDISPLAY_FILE")/xauthority
  export DISPLAY XAUTHORITY
fi

# What the marker holds once the prefix is set up as below; a prefix made by an
# earlier version of these steps is set up again.
ready_mark="setup 2"

ensure_prefix() {
  [ "$(cat "$WINEPREFIX/.lane-ready" 2>/dev/null)" = "$ready_mark" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ "$(cat "$WINEPREFIX/.lane-ready" 2>/dev/null)" != "$ready_mark" ]; then
      # Each step's output in a log, shown when the step fails.
      log=$WINEPREFIX.setup.log
      : > "$log"
      step() {
        in_lane "$loader" "$@" >>"$log" 2>&1 ||
          { echo "wine-lane: setting up $WINEPREFIX failed at '$*' (log: $log):" >&2; tail -n 5 "$log" >&2; exit 1; }
      }
      step wineboot -i
      # Without a display, windows need the null graphics driver.
      step reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f
      # A debugger that cannot start: a crashing test then ends at once with
      # the exception's code. Wine's own would hold it until the test's timeout,
      # or end it with code 0 when told not to show its dialog.
      step reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d none /f
      "$server" -w
      echo "$ready_mark" > "$WINEPREFIX/.lane-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}

case "$cmd" in run|start|prepare) choose_path ;; esac
case "$cmd" in
  run)
    ensure_prefix
    in_lane "$loader" "$@"
    ;;
  start)
    ensure_prefix
    # A server left from an earlier run may hold a desktop on a display that is gone.
    if [ "$graphics" = x11 ]; then "$server" -k 2>/dev/null || true; "$server" -w 2>/dev/null || true; fi
    # Detached from our output, which the test runner waits on: the server
    # and Wine's own service processes outlive this command. They all end
    # when no program has used the prefix for ten minutes, so that an
    # interrupted run leaves nothing for good; less would end them while a
    # test works without Wine (a prefix copy takes minutes under load), and
    # each program would then start its own desktop, too slowly under qemu.
    "$server" -p600 </dev/null >/dev/null 2>&1 || true  # one may be running already
    in_lane "$loader" wineboot </dev/null >/dev/null 2>&1
    ;;
  prepare)
    ensure_prefix
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    ;;
  *) echo "usage: wine-lane.sh run PROGRAM [ARGS...] | start | stop | prepare" >&2; exit 2 ;;
esac
