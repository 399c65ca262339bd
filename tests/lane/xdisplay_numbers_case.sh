#!/usr/bin/env bash
# The X server wrapper beside a user who holds display numbers: with every
# abstract X socket name from :0 to :99 bound, and files X0 to X99 put in
# /tmp/.X11-unix, it still starts a server, on a number it was free to take,
# and leaves /tmp/.X11-unix as it found it: absent stays absent (Xorg would
# make it, owned by whoever runs it first), and the files there are not
# touched. In a network and mount namespace of the case's own, so that the
# names it binds and its /tmp are no one else's (the wrapper's folder, if it
# lies below /tmp, bound there again). Collects every failure.
#   xdisplay_numbers_case.sh XDISPLAY_SH
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
xdisplay=$(realpath "$1")
if [ -z "${XDISPLAY_CASE_INSIDE:-}" ]; then
  XDISPLAY_CASE_INSIDE=1 exec unshare --user --map-root-user --net --mount bash "$0" "$xdisplay"
fi
# The old /tmp, reached through the working folder while the new one is mounted.
cd /tmp || exit 1
mount -t tmpfs tmpfs /tmp || { echo "FAIL: no /tmp of the case's own"; exit 1; }
here=${xdisplay%/*} top=
case $here in
  /tmp/*) top=./${here#/tmp/}; top=${top%%/"${top#./*/}"}
          mkdir -p "$here" && mount --no-canonicalize --bind "./${here#/tmp/}" "$here" || { echo "FAIL: $here not bound"; exit 1; } ;;
esac
cd /
work=$(mktemp -d -p /tmp) || exit 1
[ -n "$top" ] || top=./${work#/tmp/}
holder=
trap 'bash "$xdisplay" stop "$work/x" > /dev/null 2>&1; [ -z "$holder" ] || kill $holder 2> /dev/null' EXIT
python3 -c '
import socket, sys, time
held = []
for n in range(100):
    s = socket.socket(socket.AF_UNIX)
    s.bind("\0/tmp/.X11-unix/X%d" % n)
    s.listen()
    held.append(s)
open(sys.argv[1], "w").close()
time.sleep(600)' "$work/held" &
holder=$!
n=0
while [ ! -e "$work/held" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
[ -e "$work/held" ] || { echo "FAIL: the names :0 to :99 could not be held"; exit 1; }

# name | how /tmp/.X11-unix is before (a shell line)
while IFS='|' read -r name setup; do
  eval "$setup"
  before=$(cd /tmp && find . -path ./"${work#/tmp/}" -prune -o -path "$top" -prune -o -printf '%p %m %s\n' | sort)
  mkdir -p "$work/x"
  if ! bash "$xdisplay" start "$work/x" > "$work/out" 2>&1; then
    fail "$name: no X server: $(cat "$work/out")"
    continue
  fi
  display=$(cat "$work/x/display")
  [ "${display#:}" -ge 100 ] || fail "$name: the server is on $display, a name held by another"
  size=$(bash "$xdisplay" size "$work/x")
  [ "$size" = 1024x768 ] || fail "$name: no client reached the server on $display (size '$size')"
  bash "$xdisplay" stop "$work/x"
  after=$(cd /tmp && find . -path ./"${work#/tmp/}" -prune -o -path "$top" -prune -o -printf '%p %m %s\n' | sort)
  [ "$after" = "$before" ] || fail "$name: /tmp changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]')"
  rm -rf /tmp/.X11-unix
done <<'CASES'
/tmp/.X11-unix absent|:
/tmp/.X11-unix full of others' files|mkdir -m 1777 /tmp/.X11-unix; for n in $(seq 0 99); do : > /tmp/.X11-unix/X$n; done
CASES
finish "a server on a free number, /tmp/.X11-unix left as found"
