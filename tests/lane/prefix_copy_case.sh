#!/usr/bin/env bash
# Copies of a lane's prefix share Wine's own files with it and nothing else.
# From a copy A of the lane's prefix, with a file a test left in its Windows
# folder, come B and C (C with the X11 driver); then Windows programs in B
# write the registry, append to win.ini and rewrite the left file. Neither A
# nor C may change, and B must hold what was written; B takes a small part of
# A's space. (Wine's own files are shared: as root, Wine writes through their
# read-only bits, so no test may write them.) The runner's --from makes a
# copy that shares them too.
#   prefix_copy_case.sh LANE LANE_PREFIX WORK
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
lane=$1 work=$3
rm -rf "$work"
mkdir -p "$work"
at_exit rm -rf "$work"
a=$work/a b=$work/b c=$work/c
copy_lane_prefix "$2" "$a" || { echo "copy A failed" >&2; exit 1; }
echo "left by a test" > "$a/drive_c/windows/leftover.txt"
copy_lane_prefix "$a" "$b" || { echo "copy B failed" >&2; exit 1; }
copy_lane_prefix "$a" "$c" x11 || { echo "copy C failed" >&2; exit 1; }

# Each file's inode, size, time of change and path: a write through a shared
# file changes its time.
listing() { (cd "$1" && find . -type f -printf '%i %s %T@ %p\n' | sort -k4); }
listing "$a" > "$work/a.before"
listing "$c" > "$work/c.before"

lane_start "$lane" "$b"
run_b() { wine_lane "$lane" "$b" run "$@" >> "$work/b.log" 2>&1; }
run_b reg add 'HKCU\Software\PrefixCopy' /v Mark /d copy-b /f || fail "reg add in B failed"
run_b cmd /c 'echo [copy-b]>> C:\windows\win.ini' || fail "appending to win.ini in B failed"
run_b cmd /c 'echo rewritten in B> C:\windows\leftover.txt' || fail "rewriting leftover.txt in B failed"
# Its server saves the registry when it stops.
wine_lane "$lane" "$b" stop

listing "$a" | diff -u "$work/a.before" - > "$work/diff" || { fail "A changed:"; cat "$work/diff"; }
listing "$c" | diff -u "$work/c.before" - > "$work/diff" || { fail "C changed:"; cat "$work/diff"; }
grep -q 'copy-b' "$b/user.reg" || fail "B's registry lacks the value written"
grep -q '^\[copy-b\]' "$b/drive_c/windows/win.ini" || fail "B's win.ini lacks the line appended"
grep -q '^rewritten in B' "$b/drive_c/windows/leftover.txt" || fail "B's leftover.txt was not rewritten"
[ "$a/drive_c/windows/notepad.exe" -ef "$b/drive_c/windows/notepad.exe" ] || fail "notepad.exe is not shared"
grep -qx '"Graphics"="x11"' "$c/user.reg" || fail "C's graphics driver is not x11"
grep -qx '"Graphics"="null"' "$a/user.reg" || fail "A's graphics driver is not null"
# The runner's --from makes such a copy too, not a prefix of its own.
d=$work/d
bash "$(dirname "$0")/../../cmake/wine-lane.sh" "$lane" "$d" --from "$2" prepare > "$work/d.log" 2>&1 ||
  fail "prepare --from failed: $(cat "$work/d.log")"
[ "$2/drive_c/windows/notepad.exe" -ef "$d/drive_c/windows/notepad.exe" ] ||
  fail "the runner's copy does not share notepad.exe with the lane's prefix"

# du counts a file linked twice once, under the first folder named.
read -r a_kb b_kb < <(du -sk "$a" "$b" | awk '{ printf "%s ", $1 }')
[ $((b_kb * 20)) -lt "$a_kb" ] || fail "B takes ${b_kb} KB of its own beside A's ${a_kb} KB"
[ $failures -eq 0 ] || { echo "B's programs said:"; cat "$work/b.log"; }
finish "B written, A and C unchanged; B takes ${b_kb} KB of its own beside A's ${a_kb} KB"
