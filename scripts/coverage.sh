#!/usr/bin/env bash
# What the tests run of the deliverables' code (widget/, installtools/, rt/):
# builds the x64 lane with coverage counters in build/coverage, runs its tests
# under Wine, and writes
#   build/coverage/report/index.html    lines and branches, a page per source file
#   build/coverage/report/summary.txt   the same per file as text, lines then branches
# It reports and checks nothing: a failing test only leaves fewer lines counted
# (its output is in build/coverage/tests.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 0 ] || { echo "usage: scripts/coverage.sh (no arguments)" >&2; exit 2; }
command -v gcovr >/dev/null || { echo "coverage.sh: gcovr is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
root=$PWD
dir=$root/build/coverage
report=$dir/report

[ -f "$dir/build.ninja" ] ||
  cmake -S . -B "$dir" -G Ninja --toolchain cmake/toolchain-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DWIDGET_COVERAGE=ON > /dev/null
cmake --build "$dir" > "$dir/build.txt" || { cat "$dir/build.txt"; exit 1; }

# Counts from an earlier run would add to this one's.
find "$dir" -name '*.gcda' -delete
# The counters are written by Windows programs: gcov's runtime opens each
# object folder's Unix path, which Wine takes on the program's current drive
# (the installer runs on the disc's). Z: is Wine's drive for the Unix root.
status=0
GCOV_PREFIX=Z: ctest --test-dir "$dir" -j "${JOBS:-2}" > "$dir/tests.txt" 2>&1 || status=$?
grep -E '^[0-9]+% tests passed' "$dir/tests.txt" || true
[ $status -eq 0 ] || echo "some tests failed (see $dir/tests.txt): their lines count as far as they ran"

rm -rf "$report"
mkdir -p "$report"
gcov=x86_64-w64-mingw32-gcov
command -v "$gcov" >/dev/null || gcov=gcov
gcovr --root "$root" --object-directory "$dir" --gcov-executable "$gcov" \
  --filter "$root/widget/" --filter "$root/installtools/" --filter "$root/rt/" \
  --json "$dir/coverage.json" > /dev/null
gcovr --add-tracefile "$dir/coverage.json" --root "$root" --html-details "$report/index.html" \
  --html-title "Widget support set: coverage of the x64 lane's tests"
{
  gcovr --add-tracefile "$dir/coverage.json" --root "$root" --txt
  gcovr --add-tracefile "$dir/coverage.json" --root "$root" --txt --branches
} > "$report/summary.txt"
cat "$report/summary.txt"
echo "HTML: $report/index.html"
