#!/usr/bin/env bash
# The shell library's helpers for the lanes' prefixes, on a copy of it whose
# runner and X server wrapper are stand-ins that note each call:
#   - copy_lane_prefix, when cp fails halfway (the lane's server saving its
#     registry meanwhile), removes the half-made copy before it copies again,
#     so that the second copy does not land inside the first;
#   - stop_build_lanes stops the fault tests' prefix from a user namespace,
#     as its server runs (for a user other than root, the server is out of
#     reach from outside), and the other prefixes, the X server and the
#     Wayland desktop as they are, each with its own wrapper.
# Collects every failure.
#   lib_cases.sh LIB_SH
source "$(dirname "$0")/case.sh"
lib=$1
mkdir -p "$work/tree/scripts" "$work/tree/cmake" "$work/bin"
cp "$lib" "$work/tree/scripts/lib.sh"

# copy_lane_prefix: cp fails the first time after copying part of the prefix.
real_cp=$(command -v cp)
cat > "$work/bin/cp" <<SH
#!/bin/sh
if [ ! -e "$work/cp-failed" ]; then
  : > "$work/cp-failed"
  mkdir -p "\$3/drive_c"
  echo "cp: cannot stat '\$2/user.reg.tmp': No such file or directory" >&2
  exit 1
fi
exec "$real_cp" "\$@"
SH
chmod +x "$work/bin/cp"
mkdir -p "$work/lane/prefix/drive_c/windows"
echo "setup 2" > "$work/lane/prefix/.lane-ready"
echo registry > "$work/lane/prefix/user.reg"
out=$(PATH=$work/bin:$PATH bash -c 'source "$1"; copy_lane_prefix "$2" "$3"' - "$work/tree/scripts/lib.sh" \
  "$work/lane/prefix" "$work/copy" 2>&1) || fail "copy_lane_prefix failed after one failed cp: $out"
[ -e "$work/cp-failed" ] || fail "the stand-in cp was not used"
diff -r "$work/lane/prefix" "$work/copy" > "$work/diff" 2>&1 || { fail "the copy differs from the prefix:"; cat "$work/diff"; }
[ ! -e "$work/copy.copy.log" ] || fail "the copy's log was left"

# stop_build_lanes: each stop noted with the user namespace it ran in.
cat > "$work/tree/cmake/wine-lane.sh" <<'SH'
echo "$1 ${2##*/} $3 uid $(id -u) $( [ "$(readlink /proc/self/ns/user)" = "$OUR_NS" ] && echo ours || echo own)" >> "$RECORD"
SH
cat > "$work/tree/cmake/xdisplay.sh" <<'SH'
echo "xdisplay $1 ${2##*/}" >> "$RECORD"
SH
cat > "$work/tree/cmake/wayland-display.sh" <<'SH'
echo "wayland-display $1 ${2##*/}" >> "$RECORD"
SH
mkdir -p "$work/tree/build/x64/"{wineprefix,faultprefix,xorg,wayland}
RECORD=$work/record OUR_NS=$(readlink /proc/self/ns/user) \
  bash -c 'source "$1"; stop_build_lanes x64' - "$work/tree/scripts/lib.sh" || fail "stop_build_lanes failed"
cat > "$work/want" <<'LOG'
x64 wineprefix stop uid 0 ours
x64 faultprefix stop uid 0 own
xdisplay stop xorg
wayland-display stop wayland
LOG
[ "$(id -u)" -eq 0 ] || sed -i "1s/uid 0/uid $(id -u)/" "$work/want"
diff -u "$work/want" "$work/record" > "$work/diff" || { fail "stop_build_lanes:"; cat "$work/diff"; }
finish "a half-made prefix copy made again whole, the fault prefix stopped in a namespace of its own"
