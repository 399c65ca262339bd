#!/usr/bin/env bash
# scripts/fuzz.sh refuses what is no seed count, range or step count, with
# exit code 2 and the reason, before it builds or runs anything. Collects
# every failure.
#   fuzz_args_cases.sh FUZZ_SH
source "$(dirname "$0")/case.sh"
fuzz=$1
err=$work/err
# arguments | what the message must say
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  LANE=x64 bash "$fuzz" $args > /dev/null 2> "$err"
  status=$?
  if [ $status -ne 2 ] || ! grep -qF "$want" "$err"; then
    fail "fuzz.sh $args: exit $status, said: $(cat "$err")"
  fi
done <<'CASES'
abc|not a seed count or range: abc
0|not a seed count or range: 0
-5|not a seed count or range: -5
5-3|no seeds in 5-3
0-3|no seeds in 0-3
1-x|not a seed count or range: 1-x
10 abc|not a step count: abc
10 0|not a step count: 0
1 2 3|usage: scripts/fuzz.sh SEEDS
|usage: scripts/fuzz.sh SEEDS
CASES
finish "every bad argument refused"
