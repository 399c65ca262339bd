#!/bin/sh
# A prefix away from the build tree (the demo's) has no i386 probe beside it:
# the lane writes one for the occasion in a folder that no other user can put
# a program into, and removes it afterwards.
#   own_probe_case.sh WINE_LANE_SH
set -u
lane=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/cmake" "$work/bin" "$work/prefix"
cp "$lane" "$(dirname "$lane")/i386-probe.sh" "$work/cmake/"
# The chooser writes down the probe it was given and takes it only from a
# private folder.
cat > "$work/cmake/i386-path.sh" <<'SH'
#!/bin/sh
echo "$1" > "$RECORD"
folder=${1%/*}
[ -O "$folder" ] && [ "$(stat -c %a "$folder")" = 700 ] && [ -x "$1" ] && echo native && exit 0
echo "the probe $1 lies in a folder others can write to: $(stat -c '%A %U' "$folder")" >&2
exit 1
SH
printf '#!/bin/sh\necho ja_JP.utf8\n' > "$work/bin/locale"
chmod +x "$work/cmake/i386-path.sh" "$work/bin/locale"
# A prefix already set up: prepare starts nothing.
sed -n 's/^ready_mark="\(.*\)"$/\1/p' "$lane" > "$work/prefix/.lane-ready"

fail=0
RECORD=$work/record PATH="$work/bin:$PATH" WIDGET_LANE=i686 WINEPREFIX=$work/prefix \
  sh "$work/cmake/wine-lane.sh" prepare > "$work/out" 2>&1 || { echo "FAIL: $(cat "$work/out")"; fail=1; }
probe=$(cat "$work/record" 2>/dev/null)
[ -n "$probe" ] || { echo "FAIL: no probe was written"; fail=1; }
[ $fail -ne 0 ] || [ ! -e "${probe%/*}" ] || { echo "FAIL: the probe's folder ${probe%/*} was left"; fail=1; }
[ $fail -ne 0 ] || echo "ok: the probe was written in a private folder and removed"
exit $fail
