#!/usr/bin/env bash
# A tour of the shipped files in a throwaway Windows (a Wine prefix of its own):
# install the title from a disc on drive Q:, call the extension's methods the
# way the title's scripts do, then remove the title again. Each effect is
# checked as it is shown: a mismatch is printed as one and the demo exits 1.
# It runs on the display paths a Linux desktop has: by default Wine's X11
# driver on an X server of its own (Xorg and its dummy driver), the display
# mode and the pointer read from the X side too; with --wayland, that X server
# is the Xwayland of a headless GNOME compositor (mutter) of its own, as on a
# Wayland desktop; with --wayland-driver, Wine's own Wayland driver draws on
# that compositor (Wine 10 has one, Wine 8 none), which is read over its
# session bus and its socket's connections. On Xorg it keeps a screenshot of
# the whole screen at each display mode in a folder it names at its end.
# The tests also run it on the x64 lane's build of the same sources, which
# needs no emulation: WIDGET_DEMO_LANE=x64.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh

usage="usage: bash scripts/demo.sh [--wayland | --wayland-driver]"
display_script=$root/cmake/xdisplay.sh
path=xorg
case "${1:-}" in
  "") ;;
  --wayland) display_script=$root/cmake/wayland-display.sh path=xwayland ;;
  --wayland-driver) display_script=$root/cmake/wayland-display.sh path=wayland ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "$usage" >&2; exit 2; }
lane_name=${WIDGET_DEMO_LANE:-i686}
case $lane_name in
  i686) dist=$root/dist ;;
  x64) dist=$root/build/x64/bin ;;
  *) echo "demo: WIDGET_DEMO_LANE is i686 (the shipped files) or x64, not $lane_name" >&2; exit 2 ;;
esac

# Whatever the demo starts or makes goes again however it ends, Ctrl-C and
# SIGTERM included: so the traps come before anything is started or copied.
work='' xdir='' session_pid='' prefix='' x11=()
lane() { wine_lane "$lane_name" "$prefix" ${x11[@]+"${x11[@]}"} "$@"; }
xdisplay() { bash "$display_script" "$@"; }
# The compositor seen from outside (its mode; a remote desktop's pointer):
# Debian's own Python, whose GLib bindings it uses.
remote() { /usr/bin/python3 "$root/cmake/mutter-remote.py" "$xdir" "$@"; }
# The connections the compositor has taken on its Wayland socket (each
# Wayland client holds one).
wayland_socket=''
wayland_clients() { awk -v socket="$wayland_socket" 'socket != "" && $6 == "03" && $8 == socket' /proc/net/unix | wc -l; }
cleanup() {
  trap '' INT TERM
  exec 7>&- 2>/dev/null || true
  if [ -n "$prefix" ]; then
    # Ends every Wine process of the demo's prefix, the host session included,
    # and removes the server's folder.
    wine_lane "$lane_name" "$prefix" stop >/dev/null 2>&1 || true
  fi
  [ -z "$session_pid" ] || { kill "$session_pid" 2>/dev/null || true; wait "$session_pid" 2>/dev/null || true; }
  [ -z "$xdir" ] || xdisplay stop "$xdir" >/dev/null 2>&1 || true
  [ -z "$work" ] || rm -rf "$work"
  [ -z "$prefix" ] || rm -rf "$prefix" "$prefix.new" "$prefix.copy.log"
}
at_exit cleanup

TARGETS=demo_files LANES=$lane_name bash scripts/build.sh >/dev/null
tools=$root/build/$lane_name/tools

# One copy of the lane's prepared prefix, so that each demo starts clean without
# the half minute a new prefix takes under emulation.
template=$root/build/$lane_name/wineprefix
wine_lane "$lane_name" "$template" prepare
work=$(mktemp -d -t widget-demo.XXXXXX)
# Beside the lane's prefix, whose files it links rather than copies.
prefix=$(mktemp -d "$root/build/$lane_name/demoprefix.XXXXXX")
copy_lane_prefix "$template" "$prefix"
rm -f "$prefix/dosdevices/q:"

n=0
mismatches=0
step() { n=$((n + 1)); printf '\n== %d. %s\n' "$n" "$*"; }
show() { printf '   $ %s\n' "$*"; }
# check WHAT EXPECTED GOT
check() {
  if [ "$3" = "$2" ]; then
    printf '   ok: %s: %s\n' "$1" "$3"
  else
    printf '   MISMATCH: %s: expected %s, got %s\n' "$1" "$2" "$3"
    mismatches=$((mismatches + 1))
  fi
}
# Wine's services would hold a pipe open: output goes to a file first.
run_xtrarun() { lane run "$tools/xtrarun.exe" "$dist/WIDGET.x32" "$@" > "$work/out" 2>&1 || true; }
# Calls in one session, one argument each, printed with their answers; the
# answers, in order, in the array `answers`.
xtra() {
  printf '%s\n' "$@" > "$work/calls"
  run_xtrarun --repl < "$work/calls"
  sed 's/^/     /' "$work/out"
  answers=()
  local line
  while IFS= read -r line; do
    line=${line%$'\r'}
    case "$line" in *' -- '*) answers+=("${line##* -- }") ;; esac
  done < "$work/out"
}

# An X server of the demo's own, when one can be had: Wine then uses its X11
# driver there (it takes its driver when its server starts). Asked for, the
# Wayland desktop must start.
xdir=$work/$(basename "$display_script" .sh)
xwayland=0
if xdisplay start "$xdir" > "$work/display.log" 2>&1; then
  # xdotool reads the X side too: the display and, where the server asks
  # for one, the cookie.
  DISPLAY=$(cat "$xdir/display")
  export DISPLAY
  [ ! -f "$xdir/xauthority" ] || export XAUTHORITY=$xdir/xauthority
  if [ $path = wayland ]; then
    # Wine draws on the compositor itself; its runner sees to the rest.
    x11=(--wayland "$xdir")
    sed -i 's/^"Graphics"="null"$/"Graphics"="wayland"/' "$prefix/user.reg"
    status=0
    lane prepare > "$work/lane.log" 2>&1 || status=$?
    if [ $status -eq 77 ]; then
      echo "demo: --wayland-driver: $(cat "$work/lane.log")" >&2
      exit 77
    fi
    [ $status -eq 0 ] || { cat "$work/lane.log" >&2; exit 1; }
    wayland_socket=$(find "$xdir/runtime" -maxdepth 1 -type s -name 'wayland-[0-9]*' | sort | head -n 1)
  else
    x11=(--x11 "$xdir/display")
    sed -i 's/^"Graphics"="null"$/"Graphics"="x11"/' "$prefix/user.reg"
  fi
  # Xwayland marks its outputs so; their names vary with the compositor.
  outputs=$(xrandr --current --verbose 2>/dev/null) || outputs=
  if grep -q 'RANDR Emulation' <<< "$outputs"; then xwayland=1; fi
elif [ $path != xorg ]; then
  echo "demo: the Wayland desktop did not start:" >&2
  cat "$work/display.log" >&2
  exit 1
else
  xdir='' path=none
fi
# What X clients read as the pointer: on Xwayland, Xwayland's own, which the
# compositor's pointer does not follow.
pointer_name="the pointer"
[ $xwayland -eq 0 ] || pointer_name="the X pointer (Xwayland)"

# A screenshot of the whole screen as the X server shows it, at each display
# mode, kept for the user to look at (any image viewer opens PNG).
shots=''
screenshot() {
  if xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng > "$work/shot.png" 2>/dev/null; then
    [ -n "$shots" ] || shots=$(mktemp -d -t widget-demo-screens.XXXXXX)
    mv "$work/shot.png" "$shots/$1.png"
    echo "   screenshot: $shots/$1.png"
  else
    echo "   no screenshot (xwd, xwdtopnm and pnmtopng: see scripts/install-deps.sh)"
  fi
}

step "A throwaway Windows in $prefix"
lane start
windows=$prefix/drive_c/windows
case $path in
  xwayland)
    echo "   display path: Wine's X11 driver on Xwayland, the X server of a Wayland desktop of its own"
    echo "   (GNOME's compositor, headless), $DISPLAY (xrandr: $(xdisplay size "$xdir"), output $(xrandr --current | awk '/ connected/ { print $1; exit }'))"
    ;;
  wayland)
    echo "   display path: Wine's own Wayland driver on a Wayland desktop of its own (GNOME's compositor,"
    echo "   headless; its monitor $(remote mode)), read over the compositor's session bus"
    ;;
  xorg) echo "   display path: Wine's X11 driver on an X server of its own, $DISPLAY (xrandr: $(xdisplay size "$xdir"))" ;;
  none)
    echo "   no X server to be had here (Xorg and its dummy driver; see scripts/install-deps.sh):"
    sed 's/^/     /' "$work/display.log"
    echo "   the display and the pointer are not read from outside"
    ;;
esac
[ $path != xwayland ] || check "xrandr: Xwayland's outputs" 1 $xwayland
# A compositor's Xwayland has no screen of its own to take (its root window
# refuses it): a compositor shows its monitor only to a screen cast.
[ $path = xorg ] || [ $path = none ] || echo "   no screenshots on this path: the compositor shows its monitor only to a screen cast"

step "Windows 95, the title's machine"
winver() { lane run reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1; }
show "reg add HKCU\\Software\\Wine /v Version /d win95"
winver win95

step "A title disc on drive Q:"
# shellcheck source=../tests/title_disc.sh
source "$root/tests/title_disc.sh"
disc=$work/disc
# The information file names an old Startup entry for the installer to remove.
make_title_disc "$disc" oldtitle.lnk
ln -s "$disc" "$prefix/dosdevices/q:"
startup=$(startup_folder "$windows")
mkdir -p "$startup"
echo "old entry" > "$startup/oldtitle.lnk"
(cd "$disc" && find . -type f | sort | sed 's/^/   /')

step "Install: pakstow.exe, started in Q:\\MOVIES"
code=0
(cd "$disc/MOVIES" && lane run "$dist/pakstow.exe") || code=$?
echo "   installed below C:\\windows:"
(cd "$windows" && find tollek | sort | sed 's/^/     /')
check "exit code" 0 "$code"
missing=0
for f in "${title_files[@]}"; do cmp -s "$disc/$f" "$windows/$f" || missing=$((missing + 1)); done
check "files on the disc not copied as they are" 0 "$missing"
check "the old Startup entry" removed "$([ -e "$startup/oldtitle.lnk" ] && echo there || echo removed)"

step "The method table the extension registers"
show "xtrarun WIDGET.x32 --table"
run_xtrarun --table
sed 's/^/     /' "$work/out"
check "methods listed" 16 "$(grep -c '^[A-Z][A-Za-z0-9]* object me' "$work/out" || true)"

step "Windows version"
echo "   as Windows 95:"
xtra GetOSVersion CheckOSWinNT
check "GetOSVersion, CheckOSWinNT" '"4,0" 0' "${answers[*]}"
echo "   as Windows NT 4.0:"
winver nt40
xtra GetOSVersion CheckOSWinNT
check "GetOSVersion, CheckOSWinNT" '"4,0" 1' "${answers[*]}"
winver win95

step "Files"
xtra 'CheckFile C:\windows\tollek\tollek.ini' \
     'CopyFile C:\windows\tollek\tollek.ini C:\windows\tollek\copy.ini' \
     'CopyFile C:\windows\tollek\tollek.ini C:\windows\tollek\copy.ini' \
     'DeleteFile C:\windows\tollek\copy.ini' \
     'CheckFile C:\windows\tollek\copy.ini'
check "found, copied, not copied onto the copy, deleted, gone" "1 1 0 1 0" "${answers[*]}"

step "Media player versions (a 32-bit player with version 2.1.2.59; no 16-bit one)"
player=$root/build/$lane_name/tests/players/version.exe
[ -f "$player" ] && cp "$player" "$windows/play32.exe"
xtra GetQTW32Version GetQTW16Version
check "GetQTW32Version, GetQTW16Version" '"2,1,2,59" ""' "${answers[*]}"
rm -f "$windows/play32.exe"

step "Stage window, without the host's windows"
xtra GetStageWindowHandle
check "GetStageWindowHandle" '""' "${answers[*]}"

# ------------------------------------------------------------ the host session

# One xtrarun process for the rest, as the title's scripts have the host: its
# main window and stage shown and in front, each call sent when the one before
# has answered, and the X side read while the state it shows holds.
mkfifo "$work/calls.fifo"
exec 7<>"$work/calls.fifo"
: > "$work/session"
# (Without our end of the pipe: the session ends when we close it.)
# Under Wine's Wayland driver, the seat gets a pointer for the session's time,
# as a remote desktop gives it (headless, it has none).
holder=() clients_before=0
if [ $path = wayland ]; then
  holder=(/usr/bin/python3 "$root/cmake/mutter-remote.py" "$xdir" hold)
  clients_before=$(wayland_clients)
fi
${holder[@]+"${holder[@]}"} bash "$root/cmake/wine-lane.sh" "$lane_name" "$prefix" ${x11[@]+"${x11[@]}"} \
  run "$tools/xtrarun.exe" "$dist/WIDGET.x32" --stage --repl < "$work/calls.fifo" > "$work/session" 2>&1 7>&- &
session_pid=$!
said=0
# ask CALL: sends CALL, prints it with its answer; the answer in `answer`.
ask() {
  said=$((said + 1))
  printf '%s\n' "$1" >&7
  local waited=0
  while [ "$(grep -c ' -- ' "$work/session")" -lt $said ]; do
    if ! kill -0 "$session_pid" 2>/dev/null || [ $waited -ge 600 ]; then
      echo "   the host session ended or stopped answering; its output:"
      sed 's/^/     /' "$work/session"
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  local line
  line=$(grep ' -- ' "$work/session" | sed -n "${said}p")
  line=${line%$'\r'}
  printf '     %s\n' "$line"
  answer=${line##* -- }
}
# The pointer as X has it ("x y"); a move may take a moment to reach the
# server, so it is read until it shows EXPECTED or two seconds have passed.
pointer() {
  local at k
  for k in $(seq 20); do
    at=$(xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([0-9-]*\) y:\([0-9-]*\) .*/\1 \2/p')
    [ "$at" != "$1" ] || break
    sleep 0.1
  done
  echo "$at"
}

# call CALL EXPECTED: sends CALL and checks its answer.
call() { ask "$1"; check "$1" "$2" "$answer"; }
# at "X Y" WHAT ["X Y"]: checks where X has the pointer, after moving it from
# the X side to the third argument when there is one.
at() {
  [ -z "${3:-}" ] || xdotool mousemove ${3% *} ${3#* }
  check "$2" "$1" "$(pointer "$1")"
}

step "The host's session: xtrarun --stage --repl, its window in front"
ask GetStageWindowHandle
check "the stage found" yes "$([ -n "${answer//\"/}" ] && echo yes || echo no)"
# The host's window found by its class, which Wine's X11 driver names after
# the program: a compositor's frame around it (mutter 48) has the same title.
host_window=(--onlyvisible --classname '^xtrarun\.exe$')
if [ $path = xorg ] || [ $path = xwayland ]; then
  # A window manager shows it when it is ready (mutter about a second later).
  shown=no
  for k in $(seq 300); do
    ! xdotool search "${host_window[@]}" >/dev/null 2>&1 || { shown=yes; break; }
    sleep 0.1
  done
  check "the host's window shown on the X server" yes "$shown"
  # The X input focus too, as a window manager gives it: Wine 10 holds the
  # pointer to a clip only while its window has it, and without a window
  # manager the focus would follow the pointer off the window.
  # A compositor's window manager (mutter 48) gives it only as a pager asks.
  xdotool search "${host_window[@]}" windowactivate >/dev/null 2>&1 || true
  check "the host's window given the X input focus" yes \
    "$(xdotool search "${host_window[@]}" windowfocus >/dev/null 2>&1 && echo yes || echo no)"
fi

if [ $path = wayland ]; then
  # Wine's Wayland driver draws through the compositor itself: the session
  # becomes one of its clients (Wine's null driver would answer every call
  # here alike).
  client=no
  for k in $(seq 300); do
    [ "$(wayland_clients)" -le "$clients_before" ] || { client=yes; break; }
    sleep 0.1
  done
  check "the host session a client of the compositor (Wine's Wayland driver)" yes "$client"
fi

step "Display mode"
ask GetDisplaySettings
mode=${answer//\"/}
case $path in
  xwayland)
    before=$(xdisplay size "$xdir")
    check "GetDisplaySettings against xrandr" "$before" "$(echo "$mode" | cut -d, -f1-2 | tr , x)"
    call 'CheckDisplaySettings 1600 1200 32' 0
    echo "   Xwayland lists modes but keeps the compositor's; the extension answers 1 only"
    echo "   when the screen then reads as asked:"
    ask 'ChangeDisplaySettings 640 480 32'
    changed=$answer
    ask GetDisplaySettings
    now=${answer//\"/}
    check "ChangeDisplaySettings answers as the screen then reads ($now)" \
      "$([ "${now%,*}" = 640,480 ] && echo 1 || echo 0)" "$changed"
    check "xrandr: the mode did not change" "$before" "$(xdisplay size "$xdir")"
    [ "$changed" != 1 ] || call "ChangeDisplaySettings ${before%x*} ${before#*x} 32" 1
    ;;
  wayland)
    before=$(remote mode)
    check "GetDisplaySettings against the compositor's mode" "$before" "$(echo "$mode" | cut -d, -f1-2 | tr , x)"
    call 'CheckDisplaySettings 1600 1200 32' 0
    echo "   Wine emulates a smaller mode: it scales its windows to fill the monitor, and the"
    echo "   title reads the mode it asked for, while the compositor keeps its own:"
    call 'ChangeDisplaySettings 640 480 32' 1
    call GetDisplaySettings '"640,480,32"'
    check "the compositor's mode did not change" "$before" "$(remote mode)"
    call "ChangeDisplaySettings ${before%x*} ${before#*x} 32" 1
    call GetDisplaySettings "\"${before%x*},${before#*x},32\""
    ;;
  xorg)
    before=$(xdisplay size "$xdir")
    check "GetDisplaySettings against xrandr" "$before" "$(echo "$mode" | cut -d, -f1-2 | tr , x)"
    screenshot "1-$before"
    call 'CheckDisplaySettings 1600 1200 32' 0
    call 'ChangeDisplaySettings 640 480 32' 1
    check "xrandr" 640x480 "$(xdisplay size "$xdir")"
    screenshot 2-640x480
    call "ChangeDisplaySettings ${before%x*} ${before#*x} 32" 1
    check "xrandr, back to the mode before" "$before" "$(xdisplay size "$xdir")"
    ;;
  none)
    call "CheckDisplaySettings ${mode//,/ }" 1
    call 'CheckDisplaySettings 12345 678 9' 0
    ;;
esac

step "Cursor"
call 'SetCursorPos 100 200' 1
case $path in
  xorg | xwayland)
    at "100 200" "$pointer_name, read with xdotool"
    call 'ClipCursor 0 0 320 240' 1
    at "319 239" "while the clip holds, $pointer_name moved from the X side to 600 400 lands on its edge" "600 400"
    call 'SetCursorPos 600 400' 1
    at "319 239" "SetCursorPos 600 400: $pointer_name lands on the clip's edge (right and bottom lie outside)"
    call 'ClipCursor 0 0 0 0' 1
    at "600 400" "released, $pointer_name moved from the X side to 600 400 gets there" "600 400"
    ;;
  wayland | none)
    [ $path = none ] || echo "   no Wayland client may put the compositor's pointer anywhere: it stays where it was;
   a clip confines it (the real-display tests move it as a remote desktop does, and check both)"
    call 'ClipCursor 0 0 320 240' 1
    call 'SetCursorPos 600 400' 1
    call 'ClipCursor 0 0 0 0' 1
    ;;
esac

step "Timers on the stage"
call 'SetTimer 7 250' 1
call WaitTimer 1
call 'KillTimer 7' 1
call 'KillTimer 7' 0

echo quit >&7
exec 7>&-
wait "$session_pid" || true
session_pid=''

step "Remove: pakclear.exe"
code=0
lane run "$dist/pakclear.exe" || code=$?
if [ -e "$windows/tollek" ]; then
  echo "   left behind:"; (cd "$windows" && find tollek | sed 's/^/     /')
fi
check "exit code" 0 "$code"
check "C:\\windows\\tollek" gone "$([ -e "$windows/tollek" ] && echo there || echo gone)"

[ -z "$shots" ] || printf '\nScreenshots of the whole screen at each display mode, kept: %s\n' "$shots"
if [ $mismatches -eq 0 ]; then
  printf '\nDone: every effect as expected.\n'
else
  printf '\nDone, with %d mismatches.\n' $mismatches
  exit 1
fi
