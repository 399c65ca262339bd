#!/usr/bin/env bash
# Longer host-behaviour fuzzing than the tests' fixed seeds:
#   scripts/fuzz.sh SEEDS [STEPS_PER_SEED]
# SEEDS is a count (seeds 1 to N) or a range "first-last"; 1000 steps per seed
# unless given. LANE=i686 runs the shipped 32-bit module under emulation
# (default x64). Prints steps per second and what the run covered; on a
# failure, the seed and the shortest step list found, and exit code 1.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
usage() { echo "usage: scripts/fuzz.sh SEEDS [STEPS_PER_SEED]  (SEEDS: N or FIRST-LAST)${1:+: $1}" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
seeds=$1
steps=${2:-1000}
lane=${LANE:-x64}
positive='^[1-9][0-9]{0,8}$'
if [[ "$seeds" =~ ^([0-9]+)-([0-9]+)$ ]]; then
  first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  [[ "$first" =~ $positive ]] && [[ "$last" =~ $positive ]] && [ "$first" -le "$last" ] ||
    usage "no seeds in $seeds"
elif [[ "$seeds" =~ $positive ]]; then
  seeds="1-$seeds"
else
  usage "not a seed count or range: $seeds"
fi
[[ "$steps" =~ $positive ]] || usage "not a step count: $steps"
case "$lane" in x64|i686) ;; *) usage "LANE is x64 or i686, not $lane" ;; esac
LANES=$lane bash scripts/build.sh >/dev/null
prefix=$PWD/build/$lane/wineprefix
out=build/$lane/fuzz-output.txt
# The shipped module in the i686 lane; the x64 lane's own build of it.
module=$PWD/build/x64/bin/WIDGET.x32
[ "$lane" = i686 ] && module=$PWD/dist/WIDGET.x32
lane_start "$lane" "$prefix"
status=0
# Wine's output goes to a file: its services would hold a pipe open.
WIDGET_MODULE="$module" FUZZ_SEEDS=$seeds FUZZ_STEPS=$steps \
  wine_lane "$lane" "$prefix" run "build/$lane/tests/fuzz_tests.exe" >"$out" 2>&1 &
wait $! || status=$?
echo "lane $lane, seeds $seeds:"
grep -v '^\[doctest\]\|^===' "$out" || true
exit $status
