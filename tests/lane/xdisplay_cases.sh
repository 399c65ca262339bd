#!/usr/bin/env bash
# The X server wrapper, on a server of its own: the cookie reaches xauth on
# its standard input, never on a command line that every user can read from
# /proc, and is in the server's file before the server starts (with none, it
# takes any local client until one is added); and `run`, from an environment without the cookie (CTest's), still
# sees the mode and the pointer its command left changed, puts them back and
# fails; `stop` ends the server. Collects every failure.
#   xdisplay_cases.sh XDISPLAY_SH
source "$(dirname "$0")/case.sh"
xdisplay=$1
at_exit bash "$xdisplay" stop "$work/x"
mkdir "$work/bin" "$work/x"

# xauth as the wrapper starts it, its arguments written down.
real=$(command -v xauth) || { echo "FAIL: xauth is not installed"; exit 1; }
cat > "$work/bin/xauth" <<SH
#!/bin/sh
printf '%s\n' "\$*" >> "$work/xauth-args"
exec "$real" "\$@"
SH
# Xorg as the wrapper starts it, the cookies in its -auth file noted first.
real_xorg=$(command -v Xorg) || { echo "FAIL: Xorg is not installed"; exit 1; }
cat > "$work/bin/Xorg" <<SH
#!/bin/sh
prev=
for a; do [ "\$prev" != -auth ] || "$real" -f "\$a" list > "$work/xorg-cookies" 2>&1; prev=\$a; done
exec "$real_xorg" "\$@"
SH
chmod +x "$work/bin/xauth" "$work/bin/Xorg"
env -u XAUTHORITY PATH="$work/bin:$PATH" bash "$xdisplay" start "$work/x" > "$work/start.log" 2>&1 \
  || { echo "FAIL: xdisplay.sh start: $(cat "$work/start.log")"; exit 1; }
cookie=$(xauth -f "$work/x/xauthority" list | awk '{ print $3 }')
[ -n "$cookie" ] || fail "no cookie in $work/x/xauthority"
grep -q "MIT-MAGIC-COOKIE-1 $cookie" "$work/xorg-cookies" ||
  fail "Xorg started without the cookie in its file: $(cat "$work/xorg-cookies")"
if [ -n "$cookie" ] && grep -q "$cookie" "$work/xauth-args"; then
  fail "the cookie was on xauth's command line: $(cat "$work/xauth-args")"
fi

size=$(env -u XAUTHORITY bash "$xdisplay" size "$work/x")
[ "$size" = 1024x768 ] || fail "xdisplay.sh size said '$size', not 1024x768"
# The command holds the cookie, as the lane's X11 wrapper does; the caller does not.
auth=$work/x/xauthority
pointer() {
  XAUTHORITY=$auth DISPLAY=$(cat "$work/x/display") xdotool getmouselocation |
    sed -n 's/^x:\([0-9-]*\) y:\([0-9-]*\) .*/\1 \2/p'
}
# name | command | exit code | what it says on standard error ("-": nothing)
while IFS='|' read -r name command want says; do
  status=0
  at=$(pointer)
  env -u XAUTHORITY AUTH="$auth" bash "$xdisplay" run "$work/x" bash -c "$command" > "$work/out" 2> "$work/err" \
    || status=$?
  if [ $status -ne "$want" ]; then
    fail "$name: exit $status, expected $want: $(cat "$work/err")"
  elif [ "$says" = - ] && [ -s "$work/err" ]; then
    fail "$name: said $(cat "$work/err")"
  elif [ "$says" != - ] && ! grep -qF "$says" "$work/err"; then
    fail "$name: did not say '$says': $(cat "$work/err")"
  fi
  after=$(env -u XAUTHORITY bash "$xdisplay" size "$work/x")
  [ "$after" = "$size" ] || fail "$name: the screen was left at $after"
  [ -n "$at" ] && [ "$(pointer)" = "$at" ] || fail "$name: the pointer was left at $(pointer), not '$at'"
done <<'CASES'
nothing changed|XAUTHORITY=$AUTH xrandr --current >/dev/null|0|-
the mode left changed|XAUTHORITY=$AUTH xrandr -s 640x480|1|the screen was left at 640x480, not 1024x768: restored
the pointer left moved|XAUTHORITY=$AUTH xdotool mousemove 7 9|1|the pointer was left at 7 9, not
a failed command keeps its code|XAUTHORITY=$AUTH xrandr -s 800x600; exit 3|3|the screen was left at 800x600
CASES

pid=$(cat "$work/x/xorg.pid")
bash "$xdisplay" stop "$work/x" || fail "xdisplay.sh stop: exit $?"
if tr '\0' '\n' 2> /dev/null < "/proc/$pid/cmdline" | grep -xF "$work/x/Xorg.log" > /dev/null; then
  fail "xdisplay.sh stop left its X server $pid running"
  kill "$pid"
fi
finish "the cookie stayed off command lines, run put the screen and the pointer back, stop ended the server"
