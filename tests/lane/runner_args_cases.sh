#!/usr/bin/env bash
# The lanes' runner refuses words it has no use for, rather than going on
# without them: `start --x11 FILE` (the option after the verb) would start
# the prefix on the null driver, silently; `start --from LANE_PREFIX`, a prefix
# of its own. A stand-in locale that knows no
# ja_JP.UTF-8 stops any verb that gets past the check at once, before Wine.
# Collects every failure.
#   runner_args_cases.sh WINE_LANE_SH
source "$(dirname "$0")/case.sh"
runner=$1
mkdir "$work/bin"
printf '#!/bin/sh\necho C\n' > "$work/bin/locale"
chmod +x "$work/bin/locale"

# lane | arguments after the prefix
while IFS='|' read -r lane args; do
  read -ra words <<< "$args"
  status=0
  PATH=$work/bin:$PATH bash "$runner" "$lane" "$work/prefix" "${words[@]}" > "$work/out" 2>&1 || status=$?
  if [ $status -ne 2 ] || ! grep -q '^usage: wine-lane.sh' "$work/out"; then
    fail "$lane $args: exit $status, not 2 with the usage: $(cat "$work/out")"
  fi
  [ ! -e "$work/prefix" ] || { fail "$lane $args: made the prefix"; rm -rf "$work/prefix"; }
done <<'CASES'
x64|start --x11 display
x64|prepare --x11 display
x64|stop now
i686|path again
x64|--x11 display start extra
x64|run
x64|bogus
x64|--x11
x64|start --wayland dir
x64|--wayland dir
x64|--wayland dir --x11 display start
x64|start --from lane-prefix
x64|--from lane-prefix
x64|--from
x64|--from lane-prefix --x11 display stop now
CASES
# Both options in their places are taken: refused for the missing display.
out=$(bash "$runner" x64 "$work/prefix" --from "$work/lane-prefix" --x11 "$work/display" prepare 2>&1)
[ $? -eq 2 ] && [ "$out" = "wine-lane: no X server started: $work/display is missing" ] ||
  fail "--from and --x11 before the verb: $out"
out=$(bash "$runner" x64 "$work/prefix" --from "$work/lane-prefix" stop 2>&1) || fail "--from before stop: $out"
finish "extra and missing words refused with the usage"
