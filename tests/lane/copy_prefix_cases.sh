#!/usr/bin/env bash
# copy_lane_prefix on a stand-in lane prefix, without Wine: the files its
# .lane-shared lists are linked, every other file copied; the graphics driver
# set in the copy alone, silently; a copy of the same making left as it is, one of an
# earlier making made again; a copy that cannot be made whole leaves nothing.
# Collects every failure.
#   copy_prefix_cases.sh LIB_SH
source "$(dirname "$0")/case.sh"
# shellcheck source=../../scripts/lib.sh
source "$1"
lane=$work/lane
mkdir -p "$lane/drive_c/windows/system32" "$lane/drive_c/Program Files"
printf 'setup 3\nmade 1\n' > "$lane/.lane-ready"
printf '%s\n' drive_c/windows/system32/one.dll 'drive_c/Program Files/two words.exe' > "$lane/.lane-shared"
for f in drive_c/windows/system32/one.dll 'drive_c/Program Files/two words.exe' drive_c/windows/win.ini \
         drive_c/windows/left.txt system.reg; do
  echo "$f" > "$lane/$f"
done
printf '[Software\\\\Wine\\\\Drivers]\n"Graphics"="null"\n' > "$lane/user.reg"

copy_lane_prefix "$lane" "$work/copy" x11 > "$work/out" 2> "$work/err" || fail "the copy failed: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "the copy printed: $(cat "$work/out")"
for f in drive_c/windows/system32/one.dll 'drive_c/Program Files/two words.exe'; do
  [ "$lane/$f" -ef "$work/copy/$f" ] || fail "$f is not linked"
done
for f in drive_c/windows/win.ini drive_c/windows/left.txt system.reg user.reg .lane-ready .lane-shared; do
  if [ "$lane/$f" -ef "$work/copy/$f" ]; then fail "$f is linked, not copied"; fi
done
grep -qx '"Graphics"="x11"' "$work/copy/user.reg" || fail "the copy's driver is not x11"
grep -qx '"Graphics"="null"' "$lane/user.reg" || fail "the lane prefix's driver changed"
cmp -s "$lane/system.reg" "$work/copy/system.reg" || fail "system.reg differs in the copy"
[ ! -e "$work/copy.new" ] && [ ! -e "$work/copy.copy.log" ] || fail "the copy's work was left beside it"

# The same making: the copy stays as it is, what was written into it too.
echo written > "$work/copy/drive_c/windows/win.ini"
copy_lane_prefix "$lane" "$work/copy" x11 || fail "the second copy failed"
grep -qx written "$work/copy/drive_c/windows/win.ini" || fail "a copy of the same making was made again"

# A later making: made again, without what the earlier copy held.
printf 'setup 3\nmade 2\n' > "$lane/.lane-ready"
copy_lane_prefix "$lane" "$work/copy" x11 || fail "the copy of the new making failed"
grep -qx drive_c/windows/win.ini "$work/copy/drive_c/windows/win.ini" || fail "a copy of an earlier making was kept"

# Without a list, nothing is shared.
rm "$lane/.lane-shared"
copy_lane_prefix "$lane" "$work/unlisted" || fail "the copy without a list failed"
if [ "$lane/drive_c/windows/system32/one.dll" -ef "$work/unlisted/drive_c/windows/system32/one.dll" ]; then
  fail "a file no list names is linked"
fi

# A registry without the driver's value: no copy, and nothing left of it.
printf '[Software]\n' > "$lane/user.reg"
if copy_lane_prefix "$lane" "$work/driverless" x11 2> /dev/null; then fail "a copy whose driver cannot be set was made"; fi
[ ! -e "$work/driverless" ] && [ ! -e "$work/driverless.new" ] || fail "a copy whose driver cannot be set was left"
finish "Wine's files linked, the rest copied, the driver set, made again only for a new making"
