#!/usr/bin/env bash
# What the compositor's session bus gives the tests, on a compositor of this
# script's own (no Wine, so Debian 12 runs it too): its monitor's mode; a
# pointer held for a command's time, moved as asked, which an X window under
# it sees where it was sent, a socket left by a killed holder no obstacle;
# the mode asked of the holder where only its socket is to be had; the
# command's exit status passed on and the holder's socket gone after it;
# a holder that never answers given up on, one that answers no mode refused;
# a compositor without a session bus gives no mode and no pointer;
# and the words it refuses.
#   mutter_remote_cases.sh MUTTER_REMOTE_PY WAYLAND_DISPLAY_SH
source "$(dirname "$0")/case.sh"
remote=(/usr/bin/python3 "$(realpath "$1")")
display=$(realpath "$2")
dir=$work/d
bash "$display" start "$dir" > "$work/start.log" 2>&1 || { cat "$work/start.log"; fail "the compositor did not start"; finish; }
at_exit bash "$display" stop "$dir"
DISPLAY=$(cat "$dir/display") XAUTHORITY=$dir/xauthority
export DISPLAY XAUTHORITY

# A socket left by a holder that was killed is no obstacle, to the mode read
# from the compositor nor to a new holder.
/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$dir/remote.sock"
mode=$("${remote[@]}" "$dir" mode 2> "$work/mode.err") || fail "mode: $(cat "$work/mode.err")"
[ "$mode" = 1024x768 ] || fail "mode: '$mode', not the virtual monitor's 1024x768"

# An X window over the whole monitor: Xwayland follows the compositor's
# pointer while it is over one of its windows.
xlogo -geometry 1024x768+0+0 > /dev/null 2>&1 &
logo=$!
at_exit kill $logo
for _ in $(seq 100); do xdotool search --class xlogo > /dev/null 2>&1 && break; sleep 0.1; done
# Into the corner, whatever the start, then by (300, 200). The mode asked
# where nothing but the holder's socket is to be had, as in a namespace of
# its own.
# shellcheck disable=SC2016
held='m=("$@"); "${m[@]}" move -2000 -2000 && "${m[@]}" move 300 200 || exit 9
  [ -S "$0/remote.sock" ] || exit 8
  mkdir "$0.only" && ln -s "$0/remote.sock" "$0.only/remote.sock" || exit 5
  held=$("${m[@]:0:2}" "$0.only" mode) && [ "$held" = 1024x768 ] || exit 6
  for _ in $(seq 20); do
    at=$(xdotool getmouselocation | sed -n "s/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p")
    [ "$at" = "300 200" ] && exit 3
    sleep 0.1
  done
  echo "X pointer at $at" >&2; exit 7'
status=0
"${remote[@]}" "$dir" hold bash -c "$held" "$dir" "${remote[@]}" "$dir" > "$work/hold.log" 2>&1 || status=$?
[ $status -eq 3 ] || fail "hold: exit code $status, not the command's 3 (6: no mode from the holder, 7: the pointer elsewhere, 8: no socket, 9: a move failed): $(cat "$work/hold.log")"
[ ! -e "$dir/remote.sock" ] || fail "hold: its socket left after the command"

# A holder that takes a request and never answers.
mkdir "$work/mute"
/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print(flush=True); time.sleep(600)' \
  "$work/mute/remote.sock" > "$work/mute/up" &
mute=$!
at_exit kill $mute
for _ in $(seq 50); do [ -s "$work/mute/up" ] && break; sleep 0.1; done

# Holders that answer the mode with no mode, and with nothing.
for answer in wrong closed; do
  mkdir "$work/$answer"
  /usr/bin/python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1); print(flush=True)
while True:
    c, _ = s.accept(); c.recv(100); c.sendall(sys.argv[2].encode()); c.close()' \
    "$work/$answer/remote.sock" "$([ $answer = closed ] || echo 'failed: no')" > "$work/$answer/up" &
  at_exit kill $!
  for _ in $(seq 50); do [ -s "$work/$answer/up" ] && break; sleep 0.1; done
done

# A compositor without a session bus (a stand-in named mutter, leading its group).
mkdir "$work/nobus" && cp "$(command -v sleep)" "$work/nobus/mutter"
setsid "$work/nobus/mutter" 600 &
echo $! > "$work/nobus/mutter.pid"
at_exit kill "$(cat "$work/nobus/mutter.pid")"

# DIR|ARGS|TEXT: refused with exit code 1, saying TEXT.
rows=(
  "$dir|move 1 2|no pointer held"
  "$dir||usage:"
  "$dir|mode extra|usage:"
  "$dir|hold|usage:"
  "$dir|move 1|usage:"
  "$dir|spin|usage:"
  "$work|mode|no compositor of $work found"
  "$work|hold true|no compositor of $work found"
  "$work/mute|move 1 2|move 1 2: no answer"
  "$work/mute|mode|no compositor of $work/mute found"
  "$work/wrong|mode|mode: the holder answered failed: no"
  "$work/closed|mode|mode: the holder answered nothing"
  "$work/nobus|mode|the compositor of $work/nobus has no session bus"
  "$work/nobus|hold true|the seat got no pointer"
)
for row in "${rows[@]}"; do
  IFS='|' read -r folder args text <<< "$row"
  status=0
  # shellcheck disable=SC2086
  "${remote[@]}" "$folder" $args > "$work/out" 2>&1 || status=$?
  [ $status -eq 1 ] && grep -qF -- "$text" "$work/out" || fail "$args in $folder: exit code $status, output: $(cat "$work/out")"
done
finish "the mode read, a pointer held and moved, and bad words refused"
