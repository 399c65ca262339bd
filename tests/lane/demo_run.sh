#!/usr/bin/env bash
# The demo as a newcomer runs it, with its temporary folders in one of the
# test's own, which goes afterwards: the screenshots it keeps for a user do
# not pile up in /tmp at every run. It must leave no prefix of its own and no
# work folder behind; skipped, it must say why. It must show each of its
# checks on the path it takes (32 on Xorg, 31 on Xwayland, 28 under Wine's
# Wayland driver); on Xorg it must have kept a PNG of the whole screen at each
# of its two display modes, in the folder it names at its end.
#   demo_run.sh DEMO [OPTION]
set -uo pipefail
demo=$1
shift
source "$(dirname "$0")/../../scripts/lib.sh"
TMPDIR=$(mktemp -d "$PWD/demo-run.XXXXXX")
export TMPDIR
at_exit rm -rf "$TMPDIR"
lane_tree=$(cd "$(dirname "$demo")/.." && pwd)/build/${WIDGET_DEMO_LANE:-i686}
prefixes() { find "$lane_tree" -maxdepth 1 -name 'demoprefix.*' | sort; }
before=$(prefixes)
status=0
# Wine's services would hold a pipe open: the output goes to a file first.
bash "$demo" "$@" > "$TMPDIR/demo.out" 2>&1 || status=$?
cat "$TMPDIR/demo.out"
# Skipped (no Wayland driver in this Wine): the demo says why.
if [ $status -eq 77 ] && ! grep -q '^demo: --wayland-driver: .' "$TMPDIR/demo.out"; then
  fail "the demo skipped without saying why"
  exit 1
fi
[ $status -eq 0 ] || exit $status
[ "$(prefixes)" = "$before" ] || fail "the demo left a prefix behind: $(comm -13 <(echo "$before") <(prefixes))"
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -name demo.out ! -name 'widget-demo-screens.*')
[ -z "$left" ] || fail "the demo left its work behind: $left"
# Each check it has on the path shown (Debian 12 and 13 alike): none left out.
case ${1:-} in
  --wayland) want=31 ;;
  --wayland-driver) want=28 ;;
  *) want=32 ;;
esac
checks=$(grep -c '^   ok: ' "$TMPDIR/demo.out")
[ "$checks" -eq $want ] || fail "the demo showed $checks checks${1:+ with $1}, not $want"
if [ $# -eq 0 ]; then
  # In the folder it names at its end.
  kept=$(sed -n 's/^Screenshots of the whole screen at each display mode, kept: //p' "$TMPDIR/demo.out")
  for mode in 1-1024x768 2-640x480; do
    shot=${kept:-(no folder named)}/$mode.png
    [ -f "$shot" ] && [ "$(head -c 4 "$shot" | od -An -c | tr -d ' ')" = '211PNG' ] ||
      fail "no screenshot kept at $mode in the folder the demo names: $shot; $(find "$TMPDIR" -name '*.png')"
  done
fi
finish "the demo passed${1:+ with $1}, left nothing behind, its screenshots kept where it said"
