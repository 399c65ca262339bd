#!/usr/bin/env bash
# Builds the benchmarks in the x64 lane and runs them under 64-bit Wine. The
# machine's load, before and after, stands beside the table: the figures are
# medians of rounds taken in turn, but a loaded machine still moves them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
LANES=x64 TARGETS=widget_bench bash scripts/build.sh >/dev/null
load() { echo "load average $1: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"; }
# In a copy of the lane's prefix, whose server it may stop at its end: the
# lane's own serves the tests, which may be running.
template=$PWD/build/x64/wineprefix
wine_lane x64 "$template" prepare
prefix=$(mktemp -d "$PWD/build/x64/benchprefix.XXXXXX")
at_exit rm -rf "$prefix"
copy_lane_prefix "$template" "$prefix"
lane_start x64 "$prefix"
load before
WIDGET_MODULE="$PWD/build/x64/bin/WIDGET.x32" wine_lane x64 "$prefix" run build/x64/tools/widget_bench.exe &
wait $!
load after
