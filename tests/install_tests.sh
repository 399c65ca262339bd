#!/usr/bin/env bash
# Runs install_tests.exe with a disc folder mapped to drive Q: of the lane's
# prefix and a Startup folder made here under its UTF-8 name, then checks on
# this side that the entry the installer was told to delete is gone.
#   install_tests.sh LANE PREFIX DISC_FOLDER INSTALL_TESTS_EXE
# The checks on this side report every failure.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
report_failures
lane=$1 prefix=$2 disc=$3 driver=$4
lane() { wine_lane "$lane" "$prefix" "$@"; }

source "$(dirname "$0")/title_disc.sh"
windows="$prefix/drive_c/windows"
startup=$(startup_folder "$windows")
drive="$prefix/dosdevices/q:"

# The prefix exists once the lane's fixture has started Wine.
[ -d "$windows" ] || { echo "no Windows directory in $prefix" >&2; exit 1; }

clean() {
  rm -f "$drive"
  rm -rf "$disc" "${windows:?}/$title_start_menu" "$windows/tollek"
  # The disc drive test leaves its type in the prefix's registry.
  lane run reg delete 'HKLM\Software\Wine\Drives' /v q: /f >/dev/null 2>&1 || true
}
clean
trap clean EXIT
mkdir -p "$disc" "$startup"
ln -s "$disc" "$drive"
echo entry > "$startup/seeded.lnk"
chmod a-w "$startup/seeded.lnk"
echo entry > "$startup/seeded-stays.lnk"

INSTALL_DISC="$disc" lane run "$driver"

[ ! -e "$startup/seeded.lnk" ] || fail "$startup/seeded.lnk is still there"
[ -e "$startup/seeded-stays.lnk" ] || fail "$startup/seeded-stays.lnk was deleted too"
finish "the seeded Startup entry deleted, the other kept"
