#!/usr/bin/env bash
# Builds both lanes and runs their tests under Wine in one CTest run.
# LANES="x64" (or "i686") runs one lane alone.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
read -ra lanes <<< "${LANES:-x64 i686}"

# Interrupted, it stops CTest and what the lanes' fixtures started: Wine
# servers and their services in each prefix, and the X servers.
ctest_pid=
trap 'trap - INT TERM; [ -z "$ctest_pid" ] || kill "$ctest_pid" 2>/dev/null
      stop_build_lanes "${lanes[@]}" >/dev/null 2>&1; exit 130' INT TERM

LANES="${lanes[*]}" bash scripts/build.sh
write_ctest_file "${lanes[@]}"
# In the background, so that a signal reaches the trap at once.
ctest --test-dir build --output-on-failure -j "${JOBS:-2}" "$@" &
ctest_pid=$!
status=0
wait "$ctest_pid" || status=$?
exit $status
