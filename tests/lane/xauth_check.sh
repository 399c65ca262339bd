#!/usr/bin/env bash
# The lane's X server takes only clients that hold its cookie: the tests
# change its mode and move its pointer, which no other user may do.
#   xauth_check.sh XORG_DIR
set -euo pipefail
dir=$1
DISPLAY=$(cat "$dir/display") || { echo "FAIL: no X server started in $dir"; exit 1; }
export DISPLAY
XAUTHORITY=$dir/xauthority xrandr --current >/dev/null \
  || { echo "FAIL: refused a client with the cookie"; exit 1; }
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
if XAUTHORITY=$empty xrandr --current >/dev/null 2>&1; then
  echo "FAIL: $DISPLAY took a client without the cookie"; exit 1
fi
echo "ok: $DISPLAY takes only clients with its cookie"
