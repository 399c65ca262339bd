#!/usr/bin/env bash
# Runs a lane's tests again and again, to show whether the suite is stable:
#   scripts/repeat.sh LANE RUNS [CTEST_ARGS...]
# LANE is x64, i686 or all (both lanes in one CTest run, as scripts/test.sh
# does); RUNS is how many consecutive runs. Builds once, then prints one line
# per run and one per failed test (its name, the run number and the file that
# keeps that run's output), and a summary. Exit code 1 if any run failed.
# CTEST_ARGS go to each run (e.g. -R 'stage|fuzz' to repeat a pair).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
usage() { echo "usage: scripts/repeat.sh x64|i686|all RUNS [CTEST_ARGS...]" >&2; exit 2; }
[ $# -ge 2 ] || usage
lane=$1 runs=$2
shift 2
case "$lane" in
  x64 | i686) lanes=$lane dir=build/$lane ;;
  all) lanes="x64 i686" dir=build ;;
  *) echo "repeat.sh: unknown lane '$lane'" >&2; usage ;;
esac
case "$runs" in
  '' | *[!0-9]* | 0*) echo "repeat.sh: RUNS must be a whole number from 1 up, not '$runs'" >&2; usage ;;
esac

LANES=$lanes bash scripts/build.sh >/dev/null
# shellcheck disable=SC2086
[ "$lane" != all ] || write_ctest_file $lanes
# Interrupted, it stops what the lanes' fixtures started.
# shellcheck disable=SC2086
trap 'trap - INT TERM; stop_build_lanes $lanes >/dev/null 2>&1; exit 130' INT TERM

logs=$PWD/build/repeat/$lane-$(date -u +%Y%m%dT%H%M%S)
mkdir -p "$logs"
echo "repeating the tests of lane $lane $runs times; each run's output in $logs/"
failed_runs=0
declare -A failures=()
start=$SECONDS
for ((run = 1; run <= runs; run++)); do
  log=$logs/run-$run.txt
  began=$SECONDS
  status=0
  ctest --test-dir "$dir" --output-on-failure -j "${JOBS:-2}" "$@" > "$log" 2>&1 || status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary")
  printf 'run %d/%d: %s (%d s)\n' "$run" "$runs" "$summary" $((SECONDS - began))
  if [ $status -ne 0 ]; then
    failed_runs=$((failed_runs + 1))
    # CTest's closing list: "  12 - x64.stage (Failed)".
    names=$(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 \2/p' "$log")
    [ -n "$names" ] || names="(no test named: ctest exit code $status)"
    while read -r name why; do
      printf '  FAILED %s %s in run %d: %s\n' "$name" "$why" "$run" "$log"
      failures[$name]=$((${failures[$name]:-0} + 1))
    done <<< "$names"
  fi
done
printf '%d of %d runs green (%d s in all)\n' $((runs - failed_runs)) "$runs" $((SECONDS - start))
for name in "${!failures[@]}"; do
  printf '  %s failed in %d of %d runs\n' "$name" "${failures[$name]}" "$runs"
done
[ $failed_runs -eq 0 ]
