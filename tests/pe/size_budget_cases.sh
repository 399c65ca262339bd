#!/usr/bin/env bash
# The size budget that stops a build: the build checks every shipped file
# after it links it; a file at its budget passes, one a byte over it stops
# the build and is removed, so that the next build links it again. Collects
# every failure.
#   size_budget_cases.sh CMAKE SIZE_BUDGET_CMAKE BUILD_NINJA DIST SHIPPED_FILE...
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
cmake=$1 script=$2 ninja=$3 dist=$4
shift 4

for name in "$@"; do
  grep -q -- "-DFILE=$dist/$name -DBUDGET=[0-9]" "$ninja" || fail "the build does not check $name against a budget"
done
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

head -c 1024 /dev/zero > "$work/at.x32"
"$cmake" -DFILE="$work/at.x32" -DBUDGET=1024 -P "$script" > "$work/out" 2>&1 ||
  fail "a file at its budget stopped the build: $(cat "$work/out")"
[ -f "$work/at.x32" ] || fail "a file at its budget was removed"

head -c 1025 /dev/zero > "$work/over.x32"
if "$cmake" -DFILE="$work/over.x32" -DBUDGET=1024 -P "$script" > "$work/out" 2>&1; then
  fail "a file a byte over its budget did not stop the build"
fi
grep -q 'over.x32 is 1025 bytes, over its budget of 1024' "$work/out" || fail "no message naming the file: $(cat "$work/out")"
[ ! -e "$work/over.x32" ] || fail "a file over its budget was left for the next build to take as done"
finish "a file over its budget stops the build"
