#!/usr/bin/env bash
# The i386 probe is written each time into a fresh private folder, never
# beside the prefix: a folder there may be shared, group-writable, another
# user's, or reached through a link someone else can flip, and whoever can
# write there could put a program in the probe's place. A stand-in for the
# route chooser notes the probe it was given and the folder it lies in.
# Collects every failure.
#   own_probe_case.sh WINE_LANE_SH
source "$(dirname "$0")/case.sh"
runner=$1
mkdir "$work/cmake"
cp "$runner" "$work/cmake/wine-lane.sh"
cat > "$work/cmake/i386-path.sh" <<'SH'
#!/bin/sh
[ -x "$1" ] || { echo "no probe at $1" >&2; exit 1; }
echo "$1 $(stat -c '%u %a' "${1%/*}")" >> "$RECORD"
echo native
SH
chmod +x "$work/cmake/i386-path.sh"
mkdir -m 700 "$work/own"
mkdir -m 1777 "$work/shared"
mkdir -m 770 "$work/group"
mkdir -m 755 "$work/other"
chown 54321 "$work/other" 2> /dev/null || true   # another user's, where we may change owners
ln -s own "$work/link"

# name | the prefix's folder
while IFS='|' read -r name folder; do
  : > "$work/record"
  for run in 1 2; do
    out=$(RECORD=$work/record bash "$work/cmake/wine-lane.sh" i686 "$work/$folder/prefix" path 2>&1) ||
      fail "$name, run $run: $out"
  done
  [ -z "$(ls -A "$work/$folder")" ] || fail "$name: left beside the prefix: $(ls -A "$work/$folder")"
  mapfile -t probes < "$work/record"
  [ ${#probes[@]} -eq 2 ] || fail "$name: not one probe a run: ${probes[*]}"
  for line in "${probes[@]}"; do
    read -r probe owner mode <<< "$line"
    [ "$owner" = "$(id -u)" ] && [ "$mode" = 700 ] || fail "$name: the probe $probe lay in a folder of uid $owner, mode $mode"
    case "$(realpath -m "$probe")" in "$work"/*) fail "$name: the probe $probe lay in the prefix's tree" ;; esac
    [ ! -e "${probe%/*}" ] || fail "$name: the probe's folder ${probe%/*} was left"
  done
  [ ${#probes[@]} -ne 2 ] || [ "${probes[0]%/*}" != "${probes[1]%/*}" ] ||
    fail "$name: the second run reused the first one's folder ${probes[0]%/*}"
done <<'CASES'
a folder of our own|own
a shared folder|shared
a group-writable folder|group
another user's folder|other
a link to a folder of our own|link
CASES
finish "a fresh private probe each run, wherever the prefix lies"
