#!/usr/bin/env bash
# The lane's Windows programs, and every program they start, run without
# address randomization (see wine-lane.sh): read from the personality of a
# Unix program that start.exe, started by cmd.exe, starts.
#   randomize_case.sh LANE PREFIX
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
lane=$1 prefix=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# start /wait does not wait for a Unix program (Wine starts it outside any
# Windows process, with nothing to wait on): the program writes its answer
# under another name and renames it when done, and this script waits for it.
# Into files: Wine's services would hold a pipe open.
wine_lane "$lane" "$prefix" run cmd /c start /wait /unix /bin/sh -c \
  "cat /proc/self/personality > '$work/personality.new' && mv '$work/personality.new' '$work/personality'" \
  > "$work/out" 2>&1 || { echo "FAIL: the lane could not run cmd: $(cat "$work/out")"; exit 1; }
waited=0
while [ ! -f "$work/personality" ] && [ $waited -lt 600 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
[ -f "$work/personality" ] || {
  echo "FAIL: the Unix program wrote no personality within 60 s (cmd said: '$(cat "$work/out")')"
  exit 1
}
personality=$(cat "$work/personality")
case "$personality" in
  *[!0-9a-f]* | '') echo "FAIL: not a personality: '$personality'"; exit 1 ;;
esac
# ADDR_NO_RANDOMIZE
if [ $((0x$personality & 0x40000)) -eq 0 ]; then
  echo "FAIL: a program started in the lane runs with address randomization (personality $personality)"
  exit 1
fi
echo "ok: no address randomization (personality $personality, written $((waited / 10)).$((waited % 10)) s after cmd ended)"
