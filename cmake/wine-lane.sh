#!/usr/bin/env bash
# Runs Windows programs of one test lane under Wine, in one prefix. Every input
# is an argument, so that any path works as it stands:
#   wine-lane.sh LANE PREFIX [--from LANE_PREFIX] [--x11 DISPLAY_FILE | --wayland DIR] VERB [ARGS...]
# LANE is i686 or x64; PREFIX the Wine prefix, made on first use; with --from,
# as a copy of the lane's own prefix (scripts/lib.sh, copy_lane_prefix). With --x11
# the prefix uses Wine's X11 driver on the X server whose display the file
# names (cmake/xdisplay.sh writes it, the server's cookie beside it); with
# --wayland, Wine's own Wayland driver on the compositor that
# cmake/wayland-display.sh started in DIR (a Wine without one, such as Wine 8,
# is told apart: every verb but stop then exits 77, saying so); without
# either, Wine's null graphics driver. VERB:
#   prepare               make the prefix if needed, start nothing
#   start                 make the prefix if needed and start its wineserver
#   run PROGRAM [ARGS...] run one program (the tests' emulator)
#   stop                  stop the prefix's wineserver and remove its socket folder
#   path                  how this machine runs i386 programs (i686 only):
#                         native, namespace or machine (cmake/i386-path.sh)
set -euo pipefail

usage() {
  echo "usage: wine-lane.sh i686|x64 PREFIX [--from LANE_PREFIX] [--x11 DISPLAY_FILE | --wayland DIR] prepare|start|stop|path|run PROGRAM [ARGS...]" >&2
  exit 2
}
[ $# -ge 3 ] || usage
lane=$1 prefix=$2
shift 2
from=
if [ "$1" = --from ]; then
  [ $# -ge 3 ] || usage
  from=$2
  shift 2
fi
display_file='' wayland_dir=''
case "$1" in
  --x11 | --wayland)
    [ $# -ge 3 ] || usage
    if [ "$1" = --x11 ]; then display_file=$2; else wayland_dir=$2; fi
    shift 2
    ;;
esac
verb=$1
shift
case "$verb" in
  prepare | start | stop | path) [ $# -eq 0 ] || usage ;;
  run) [ $# -ge 1 ] || usage ;;
  *) usage ;;
esac
case "$lane" in
  i686 | x64) ;;
  *) echo "wine-lane: unknown lane '$lane' (i686, x64)" >&2; exit 2 ;;
esac
[ "$verb" != path ] || [ "$lane" = i686 ] || { echo "wine-lane: path is the i686 lane's" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "$prefix" in /*) ;; *) prefix=$PWD/$prefix ;; esac
case "$from" in /* | "") ;; *) from=$PWD/$from ;; esac
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# Debian 13's Wine 10 aborts ("free(): invalid pointer") whenever TMPDIR is
# set, to /tmp too; nothing of Wine's needs it.
unset TMPDIR
# No Mono or Gecko installers, and no menu entries or file associations
# written into the user's desktop folders.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Code page 932, as on the target systems: without the locale the installer's
# Japanese names would be something else.
if [ "$verb" != stop ] && [ "$verb" != path ]; then
  # Listed first: grep -q stops reading at the first match, and a pipe would
  # then fail on locale's broken write.
  locales=$(locale -a 2> /dev/null) || locales=
  if ! grep -qix 'ja_JP.utf8' <<< "$locales"; then
    echo "wine-lane: the ja_JP.UTF-8 locale is missing (Wine's code page 932): scripts/install-deps.sh adds it" >&2
    exit 1
  fi
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
fi

# The smallest static i386 Linux program: it exits with code 0. The i686 lane
# runs it to learn how this machine runs i386 programs.
write_probe() {
  # ELF header: 32-bit, little-endian, executable, machine 3 (i386), entry
  # 0x08048054. One loadable segment: the whole 91-byte file at 0x08048000,
  # read and execute. Code: xor ebx,ebx; xor eax,eax; inc eax; int 0x80 (exit(0)).
  {
    printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000'
    printf '\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000'
    printf '\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000'
    printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010'
    printf '\133\000\000\000\133\000\000\000\005\000\000\000\000\020\000\000'
    printf '\061\333\061\300\100\315\200'
  } > "$1"
  chmod 700 "$1"
}

case "$lane" in
  i686)
    export WINEARCH=win32
    loader=/usr/lib/wine/wine
    # i386 programs run natively where the machine can, else under qemu:
    # registered in a private namespace, which leaves the machine's own
    # setting untouched, or through the machine's own entry. Chosen once per
    # command, before any output is sent away; i386-path.sh says why when
    # nothing works. The probe is written each time into a fresh folder of
    # mktemp -d, which no one else can write to or swap on its way: a folder
    # beside the prefix might be shared, or reached through another user's
    # link (it is 91 bytes).
    choose_path() {
      local own status=0
      own=$(mktemp -d)
      write_probe "$own/i386-probe"
      i386_path=$("$here/i386-path.sh" "$own/i386-probe") || status=$?
      rm -rf "$own"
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
esac
server=/usr/lib/wine/wineserver

graphics=null
if [ -n "$display_file" ]; then
  graphics=x11
  if [ "$verb" != stop ] && [ "$verb" != path ]; then
    DISPLAY=$(cat "$display_file" 2>/dev/null) ||
      { echo "wine-lane: no X server started: $display_file is missing" >&2; exit 2; }
    XAUTHORITY=$(dirname "$display_file")/xauthority
    export DISPLAY XAUTHORITY
  fi
fi
if [ -n "$wayland_dir" ]; then
  graphics=wayland
  if [ "$verb" != stop ] && [ "$verb" != path ]; then
    # Debian's Wine 8 has none; Wine 10 has it beside its X11 driver.
    case "$lane" in
      i686) driver=/usr/lib/i386-linux-gnu/wine/i386-unix/winewayland.so ;;
      x64) driver=/usr/lib/x86_64-linux-gnu/wine/x86_64-unix/winewayland.so ;;
    esac
    [ -f "$driver" ] || { echo "wine-lane: skipped: this Wine has no Wayland driver (no $driver; Wine 10 has one)" >&2; exit 77; }
    # The compositor's socket in its runtime folder; no X server, so that
    # nothing of Wine's reaches Xwayland.
    export XDG_RUNTIME_DIR=$wayland_dir/runtime
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-[0-9]*' 2>/dev/null | sort | head -1)
    [ -n "$socket" ] || { echo "wine-lane: no Wayland compositor started: no socket in $XDG_RUNTIME_DIR" >&2; exit 2; }
    export WAYLAND_DISPLAY=${socket##*/}
    unset DISPLAY
  fi
fi

# What the marker's first line holds once the prefix is set up as below, by
# this Wine (the date of its wine.inf, as Wine itself tells an update); its
# second line tells one making from the next, for the prefix's copies. A prefix
# made by an earlier version of these steps or by another Wine is made anew:
# Wine would update its files in place, through the links its copies hold.
ready_mark="setup 3, Wine of $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"

ensure_prefix() {
  if [ -n "$from" ]; then
    bash "$here/wine-lane.sh" "$lane" "$from" prepare
    mkdir -p "$(dirname "$prefix")"
    # shellcheck source=../scripts/lib.sh
    source "$here/../scripts/lib.sh"
    (
      flock 9
      copy_lane_prefix "$from" "$prefix" "$graphics"
    ) 9> "$prefix.lock"
    return
  fi
  [ "$(head -n 1 "$prefix/.lane-ready" 2>/dev/null)" = "$ready_mark" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ "$(head -n 1 "$prefix/.lane-ready" 2>/dev/null)" != "$ready_mark" ]; then
      if [ -d "$prefix" ]; then
        "$server" -k 2> /dev/null || true
        rm -rf "$prefix"
      fi
      # Each step's output in a log, shown when the step fails.
      log=$prefix.setup.log
      : > "$log"
      step() {
        in_lane "$loader" "$@" >> "$log" 2>&1 ||
          { echo "wine-lane: setting up $prefix failed at '$*' (log: $log):" >&2; tail -n 5 "$log" >&2; exit 1; }
      }
      step wineboot -i
      # Without a display, windows need the null graphics driver.
      step reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f
      # A debugger that cannot start: a crashing test then ends at once with
      # the exception's code. Wine's own would hold it until the test's timeout,
      # or end it with code 0 when told not to show its dialog.
      step reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d none /f
      "$server" -w
      # Wine's own files, which the prefix's copies share: all it made below
      # drive_c but the settings it rewrites in place (*.ini, and inf/ where
      # it notes the devices it installed). Read-only, so that a program
      # writing one in a copy fails rather than change them all (not as root:
      # Wine then writes them anyway, so no test may).
      (cd "$prefix" && find drive_c -type f ! -name '*.ini' ! -path 'drive_c/windows/inf/*' > .lane-shared &&
         xargs -r -d '\n' chmod a-w < .lane-shared)
      printf '%s\nmade %s\n' "$ready_mark" "$(date +%s.%N)" > "$prefix/.lane-ready"
    fi
  ) 9> "$prefix.lock"
}

case "$verb" in
  path)
    choose_path
    echo "$i386_path"
    ;;
  run)
    choose_path
    ensure_prefix
    in_lane "$loader" "$@"
    ;;
  start)
    choose_path
    ensure_prefix
    # A server left from an earlier run may hold a desktop on a display that is gone.
    if [ "$graphics" != null ]; then
      "$server" -k 2> /dev/null || true
      "$server" -w 2> /dev/null || true
    fi
    # Detached from our output, which the test runner waits on: the server
    # and Wine's own service processes outlive this command. They all end
    # when no program has used the prefix for ten minutes, so that an
    # interrupted run leaves nothing for good; less would end them while a
    # test works without Wine (a prefix copy takes minutes under load), and
    # each program would then start its own desktop, too slowly under qemu.
    "$server" -p600 < /dev/null > /dev/null 2>&1 || true # one may be running already
    in_lane "$loader" wineboot < /dev/null > /dev/null 2>&1
    ;;
  prepare)
    choose_path
    ensure_prefix
    ;;
  stop)
    "$server" -k 2> /dev/null || true
    "$server" -w 2> /dev/null || true
    # The server's folder (its socket and lock), named after the prefix's
    # device and inode: left behind, it would outlive a prefix that is deleted.
    if [ -d "$prefix" ]; then
      folder=$(stat -c '%d %i' "$prefix" | { read -r d i; printf 'server-%x-%x' "$d" "$i"; })
      for s in /tmp/wine-*/"$folder" "/tmp/.wine-$(id -u)/$folder"; do
        [ -d "$s" ] || continue
        rm -rf "$s"
        rmdir "${s%/*}" 2> /dev/null || true
      done
    fi
    ;;
esac
