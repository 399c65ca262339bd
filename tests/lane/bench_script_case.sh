#!/usr/bin/env bash
# scripts/bench.sh as a user runs it, asked for no rounds, which means one:
# the table between the machine's load before and after it, in a copy of the
# lane's prefix that goes when it ends.
#   bench_script_case.sh BENCH
source "$(dirname "$0")/case.sh"
bench=$1
tree=$(cd "$(dirname "$bench")/.." && pwd)/build/x64
copies() { find "$tree" -maxdepth 1 -name 'benchprefix.*' | sort; }
before=$(copies)
status=0
# Wine's services would hold a pipe open: the output goes to a file first.
WIDGET_BENCH_ROUNDS=0 bash "$bench" > "$work/out" 2>&1 || status=$?
cat "$work/out"
[ $status -eq 0 ] || fail "bench.sh ended with $status"
line() { grep -n -m 1 -E "$1" "$work/out" | cut -d: -f1; }
order=()
for pattern in '^load average before: [0-9.]+ [0-9.]+ [0-9.]+ \([0-9]+ cores\)$' '^Medians of 1 rounds' \
               '^Call, selector 0 \(new\) ' '^GetStageWindowHandle, 1000 windows ' \
               '^load average after: [0-9.]+ [0-9.]+ [0-9.]+ \([0-9]+ cores\)$'; do
  at=$(line "$pattern")
  [ -n "$at" ] || { fail "no line matches $pattern"; continue; }
  [ ${#order[@]} -eq 0 ] || [ "$at" -gt "${order[-1]}" ] || fail "$pattern comes at line $at, before line ${order[-1]}"
  order+=("$at")
done
[ "$(copies)" = "$before" ] || fail "bench.sh left a prefix behind: $(comm -13 <(echo "$before") <(copies))"
finish "bench.sh printed one round's table between the loads, and left no prefix"
