#!/usr/bin/env bash
# Every input reaches the runner as an argument, so prefix and display paths
# that sh would split or expand (spaces, quotes, $, backticks) arrive whole:
# named back in its message about a display that is not there, and the
# prefix's wineserver stopped at that path. Collects every failure.
#   runner_paths_case.sh WINE_LANE_SH
source "$(dirname "$0")/case.sh"
runner=$1
# shellcheck disable=SC2016
for name in 'two  words' "it's" 'say "hi"' 'cost $HOME ${x}' 'run `id`' '$(id) * ?'; do
  folder=$work/$name
  mkdir -p "$folder"
  out=$(bash "$runner" x64 "$folder/prefix" --x11 "$folder/display" start 2>&1)
  status=$?
  [ $status -eq 2 ] && [ "$out" = "wine-lane: no X server started: $folder/display is missing" ] ||
    fail "[$name]: start without a display: exit $status, said: $out"
  out=$(bash "$runner" x64 "$folder/prefix" stop 2>&1) || fail "[$name]: stop: $out"
done
# Nothing made beside the six folders: no path was split or expanded.
[ "$(ls -A "$work" | wc -l)" -eq 6 ] || fail "made outside the folders: $(ls -A "$work")"
finish "every path reached the runner whole"
