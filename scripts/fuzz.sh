#!/usr/bin/env bash
# Longer host-behaviour fuzzing than the tests' fixed seeds:
#   scripts/fuzz.sh SEEDS [STEPS_PER_SEED]
# SEEDS is a count (seeds 1 to N) or a range "first-last"; 1000 steps per seed
# unless given. LANE=i686 runs the shipped 32-bit module under emulation
# (default x64). Prints steps per second and what the run covered; on a
# failure, the seed and the shortest step list found, and exit code 1.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:?usage: scripts/fuzz.sh SEEDS [STEPS_PER_SEED]}
steps=${2:-1000}
lane=${LANE:-x64}
case "$seeds" in *-*) ;; *) seeds="1-$seeds" ;; esac
LANES=$lane bash scripts/build.sh >/dev/null
wrapper=build/$lane/wine-lane
out=build/$lane/fuzz-output.txt
# The shipped module in the i686 lane; the x64 lane's own build of it.
module=$PWD/build/x64/bin/WIDGET.x32
[ "$lane" = i686 ] && module=$PWD/dist/WIDGET.x32
"$wrapper" start
status=0
# Wine's output goes to a file: its services would hold a pipe open.
WIDGET_MODULE="$module" FUZZ_SEEDS=$seeds FUZZ_STEPS=$steps \
  "$wrapper" run "build/$lane/tests/fuzz_tests.exe" >"$out" 2>&1 || status=$?
"$wrapper" stop
echo "lane $lane, seeds $seeds:"
grep -v '^\[doctest\]\|^===' "$out" || true
exit $status
