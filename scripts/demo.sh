#!/usr/bin/env bash
# A tour of the shipped files in a throwaway Windows (a Wine prefix of its own):
# install the title from a disc on drive Q:, call the extension's methods the
# way the title's scripts do, then remove the title again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

LANES=i686 bash scripts/build.sh >/dev/null
dist=$root/dist
tools=$root/build/i686/tools

# A copy of the lane's prepared prefix, so that each demo starts clean without
# the half minute a new prefix takes under emulation.
template=$root/build/i686/wineprefix
"$root/build/i686/wine-lane" prepare
work=$(mktemp -d /tmp/widget-demo.XXXXXX)
cp -a "$template" "$work/prefix"
rm -f "$work/prefix/dosdevices/q:"
export WIDGET_LANE=i686 WINEPREFIX=$work/prefix
lane() { "$root/cmake/wine-lane.sh" "$@"; }
cleanup() {
  lane stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

n=0
step() { n=$((n + 1)); printf '\n== %d. %s\n' "$n" "$*"; }
show() { printf '   $ %s\n' "$*"; }
# Calls in one session, one argument each, printed with their answers.
xtra() {
  printf '%s\n' "$@" > "$work/calls"
  run_xtrarun --repl < "$work/calls"
  sed 's/^/     /' "$work/out"
}
# Wine's services would hold a pipe open: output goes to a file first.
run_xtrarun() { lane run "$tools/xtrarun.exe" "$dist/WIDGET.x32" "$@" > "$work/out" 2>&1 || true; }

step "A throwaway Windows in $WINEPREFIX"
lane start
windows=$WINEPREFIX/drive_c/windows

step "Windows 95, the title's machine"
winver() { lane run reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1; }
show "reg add HKCU\\Software\\Wine /v Version /d win95"
winver win95

step "A title disc on drive Q:"
source "$root/tests/title_disc.sh"
disc=$work/disc
# The information file names an old Startup entry for the installer to remove.
make_title_disc "$disc" oldtitle.lnk
ln -s "$disc" "$WINEPREFIX/dosdevices/q:"
startup=$(startup_folder "$windows")
mkdir -p "$startup"
echo "old entry" > "$startup/oldtitle.lnk"
(cd "$disc" && find . -type f | sort | sed 's/^/   /')

step "Install: pakstow.exe, started in Q:\\MOVIES"
code=0
(cd "$disc/MOVIES" && lane run "$dist/pakstow.exe") || code=$?
echo "   exit code $code"
echo "   installed below C:\\windows:"
(cd "$windows" && find tollek | sort | sed 's/^/     /')
if [ -e "$startup/oldtitle.lnk" ]; then echo "   Startup entry still there"; else echo "   Startup entry oldtitle.lnk removed"; fi

step "The method table the extension registers"
show "xtrarun WIDGET.x32 --table"
run_xtrarun --table
sed 's/^/     /' "$work/out"

step "Windows version"
echo "   as Windows 95:"
xtra GetOSVersion CheckOSWinNT
echo "   as Windows NT 4.0:"
winver nt40
xtra GetOSVersion CheckOSWinNT
winver win95

step "Display mode"
run_xtrarun GetDisplaySettings
mode=$(tr -d '"\r' < "$work/out")
xtra GetDisplaySettings "CheckDisplaySettings ${mode//,/ }" 'CheckDisplaySettings 12345 678 9'

step "Cursor"
xtra 'SetCursorPos 10 20' 'ClipCursor 0 0 640 480' 'ClipCursor 0 0 0 0'

step "Display and cursor on a real display: an X server of the demo's own"
# Xorg with the dummy video driver, and a second copy of the prefix whose Wine
# uses the X11 driver (Wine takes its driver when its server starts).
xdir=$work/xorg
xdisplay() { "$root/cmake/xdisplay.sh" "$@"; }
if xdisplay start "$xdir" >/dev/null 2>&1; then
  trap 'WINEPREFIX=$work/prefix-x11 lane stop >/dev/null 2>&1; xdisplay stop "$xdir"; cleanup' EXIT
  DISPLAY=$(cat "$xdir/display")
  cp -a "$template" "$work/prefix-x11"
  sed -i 's/^"Graphics"="null"$/"Graphics"="x11"/' "$work/prefix-x11/user.reg"
  xsize() { xdisplay size "$xdir"; }
  (
    export DISPLAY WINEPREFIX=$work/prefix-x11 WIDGET_GRAPHICS=x11
    lane start
    winver win95
    before=$(xsize)
    echo "   X server on $DISPLAY; xrandr: $before"
    xtra GetDisplaySettings 'CheckDisplaySettings 1600 1200 32' 'ChangeDisplaySettings 640 480 32'
    echo "   xrandr: $(xsize)"
    xtra GetDisplaySettings "ChangeDisplaySettings ${before%x*} ${before#*x} 32"
    echo "   xrandr: $(xsize), as before"
    xtra 'SetCursorPos 100 200'
    echo "   xdotool: $(xdotool getmouselocation)"
    echo "   a move outside the clip rectangle lands on its edge:"
    xtra 'ClipCursor 0 0 320 240' 'SetCursorPos 600 400' 'ClipCursor 0 0 0 0'
    echo "   xdotool: $(xdotool getmouselocation)"
    [ "$(xsize)" = "$before" ] || xrandr -s "$before"
    lane stop
  )
  xdisplay stop "$xdir"
  trap cleanup EXIT
else
  echo "   no X server to be had here (Xorg and its dummy driver; see scripts/install-deps.sh): skipped"
fi

step "Files"
xtra 'CheckFile C:\windows\tollek\tollek.ini' \
     'CopyFile C:\windows\tollek\tollek.ini C:\windows\tollek\copy.ini' \
     'CopyFile C:\windows\tollek\tollek.ini C:\windows\tollek\copy.ini' \
     'DeleteFile C:\windows\tollek\copy.ini' \
     'CheckFile C:\windows\tollek\copy.ini'

step "Media player versions (a 32-bit player with version 2.1.2.59; no 16-bit one)"
player=$root/build/i686/tests/players/version.exe
[ -f "$player" ] && cp "$player" "$windows/play32.exe"
xtra GetQTW32Version GetQTW16Version
rm -f "$windows/play32.exe"

step "Stage window and timers"
echo "   without the host's windows:"
xtra GetStageWindowHandle
echo "   with a main window of the host's class and its stage, as the host has (--stage):"
printf '%s\n' GetStageWindowHandle 'SetTimer 7 250' WaitTimer 'KillTimer 7' 'KillTimer 7' > "$work/calls"
run_xtrarun --stage --repl < "$work/calls"
sed 's/^/     /' "$work/out"

step "Remove: pakclear.exe"
code=0
lane run "$dist/pakclear.exe" || code=$?
echo "   exit code $code"
if [ -e "$windows/tollek" ]; then
  echo "   left behind:"; (cd "$windows" && find tollek | sed 's/^/     /')
else
  echo "   nothing left: C:\\windows\\tollek is gone"
fi
printf '\nDone.\n'
