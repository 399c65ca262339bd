#!/usr/bin/env bash
# Builds the x64 lane and runs the benchmarks under 64-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
LANES=x64 bash scripts/build.sh >/dev/null
prefix=$PWD/build/x64/wineprefix
lane_start x64 "$prefix"
WIDGET_MODULE="$PWD/build/x64/bin/WIDGET.x32" wine_lane x64 "$prefix" run build/x64/tools/widget_bench.exe &
wait $!
