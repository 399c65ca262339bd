#!/usr/bin/env bash
# The shipped files under each Windows version Wine can pose as, in a prefix
# of their own (a copy of the lane's) so that the lane's other tests keep
# their version.
#   version_matrix.sh prepare LANE_PREFIX PREFIX   copy the lane's prefix once, start its server
#   version_matrix.sh stop PREFIX
#   version_matrix.sh check PREFIX VERSION OS_VERSION IS_NT INSTALL XTRARUN WIDGET_MODULE PAKSTOW PAKCLEAR
# check sets VERSION, asks the module for GetOSVersion and CheckOSWinNT and
# compares the answers; with INSTALL "install" it also installs the title
# from a disc on Q: and removes it again. The last four name the programs and
# the module (Unix paths).
set -euo pipefail
# Each check tries every step and reports each failure.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib.sh"
report_failures
lane() { wine_lane i686 "$prefix" "$@"; }

cmd=$1
case "$cmd" in
  prepare)
    prefix=$3
    copy_lane_prefix "$2" "$prefix"
    lane start
    exit 0 ;;
  stop)
    prefix=$2
    lane stop
    exit 0 ;;
  check)
    [ $# -eq 10 ] || { echo "usage: version_matrix.sh check PREFIX VERSION OS_VERSION IS_NT INSTALL" \
                            "XTRARUN WIDGET_MODULE PAKSTOW PAKCLEAR" >&2; exit 2; }
    prefix=$2 version=$3 want_os=$4 want_nt=$5 install=$6 xtrarun=$7 widget_module=$8 pakstow=$9 pakclear=${10} ;;
  *) echo "usage: version_matrix.sh prepare|stop|check ..." >&2; exit 2 ;;
esac

source "$here/title_disc.sh"
windows=$prefix/drive_c/windows
drive=$prefix/dosdevices/q:
# What an install leaves in the prefix, also from a run that was cut short.
clean() {
  rm -f "$drive"
  rm -rf "${windows:?}/$title_start_menu" "$windows/tollek"
}
clean
work=$(mktemp -d -t widget-version.XXXXXX)
trap 'clean; rm -rf "$work"' EXIT

lane run reg add 'HKCU\Software\Wine' /v Version /d "$version" /f > "$work/reg.log" 2>&1 \
  || { cat "$work/reg.log" >&2; exit 1; }

# Both version methods in one process.
printf 'GetOSVersion\nCheckOSWinNT\n' > "$work/calls"
lane run "$xtrarun" "$widget_module" --repl < "$work/calls" > "$work/raw" 2>&1 || true
tr -d '\r' < "$work/raw" > "$work/answers"
printf 'GetOSVersion -- "%s"\nCheckOSWinNT -- %s\n' "$want_os" "$want_nt" > "$work/expected"
if ! cmp -s "$work/answers" "$work/expected"; then
  fail "$version: GetOSVersion and CheckOSWinNT answered [$(tr '\n' ' ' < "$work/answers")]," \
       "expected [$(tr '\n' ' ' < "$work/expected")]"
fi

if [ "$install" = install ]; then
  disc=$work/disc
  startup=$(startup_folder "$windows")
  make_title_disc "$disc" old.lnk
  mkdir -p "$startup"
  echo entry > "$startup/old.lnk"
  ln -s "$disc" "$drive"

  # Started in a folder of the disc, as from the title's autorun.
  (cd "$disc/MOVIES" && lane run "$pakstow") || fail "$version: pakstow.exe exit code $?"
  for f in "${title_files[@]}"; do
    cmp -s "$disc/$f" "$windows/$f" || fail "$version: not installed: $f"
  done
  [ ! -e "$startup/old.lnk" ] || fail "$version: the Startup entry old.lnk is still there"

  lane run "$pakclear" || fail "$version: pakclear.exe exit code $?"
  [ ! -e "$windows/tollek" ] || fail "$version: left after removal: $(cd "$windows" && find tollek | tr '\n' ' ')"
fi

finish "$version answers $want_os and $want_nt ($install)"
