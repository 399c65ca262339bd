#!/usr/bin/env bash
# Builds the x64 lane and runs the benchmarks under 64-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
LANES=x64 bash scripts/build.sh >/dev/null
lane=build/x64/wine-lane
# Set before the server starts, so that an interruption stops it too.
trap '"$lane" stop' EXIT
trap 'exit 130' INT TERM
"$lane" start
WIDGET_MODULE="$PWD/build/x64/bin/WIDGET.x32" "$lane" run build/x64/tools/widget_bench.exe &
wait $!
