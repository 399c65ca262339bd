#!/usr/bin/env bash
# The i386 probe lies beside the prefix, in a folder of the user's own, and is
# written there once; a prefix in a folder others can write to (a shared
# /tmp) gets one written for the occasion in a private folder, removed
# afterwards, so that no other user can put a program where the lane runs it.
# A stand-in for the route chooser notes the probe it was given and takes it
# only from a folder of ours that no one else can write to. Collects every
# failure.
#   own_probe_case.sh WINE_LANE_SH
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
runner=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/cmake"
cp "$runner" "$work/cmake/"
cat > "$work/cmake/i386-path.sh" <<'SH'
#!/bin/sh
echo "$1" >> "$RECORD"
folder=${1%/*}
[ -O "$folder" ] && [ -z "$(find "$folder" -maxdepth 0 -perm /022)" ] && [ -x "$1" ] && echo native && exit 0
echo "the probe $1 lies in a folder others can write to: $(stat -c '%A %U' "$folder")" >&2
exit 1
SH
chmod +x "$work/cmake/i386-path.sh"
mkdir -m 700 "$work/own"
mkdir -m 1777 "$work/shared"

route() { RECORD=$work/record bash "$work/cmake/wine-lane.sh" i686 "$1" path 2>&1; }
for run in 1 2; do
  out=$(route "$work/own/prefix") || fail "a prefix in a folder of our own, run $run: $out"
done
[ "$(sort -u "$work/record" 2> /dev/null)" = "$work/own/i386-probe" ] ||
  fail "not the one probe beside the prefix: $(cat "$work/record" 2> /dev/null)"
: > "$work/record"
out=$(route "$work/shared/prefix") || fail "a prefix in a shared folder: $out"
probe=$(cat "$work/record" 2> /dev/null)
[ -n "$probe" ] && [ "${probe%/*}" != "$work/shared" ] || fail "the probe was written in the shared folder: $probe"
[ -z "$probe" ] || [ ! -e "${probe%/*}" ] || fail "the probe's private folder ${probe%/*} was left"
finish "the probe beside a private prefix, and in a private folder for a shared one"
