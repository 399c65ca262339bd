#!/usr/bin/env bash
# Configures and builds both lanes: the shipped 32-bit files land in dist/;
# the build stops if one of them is over its size budget.
# LANES picks lanes; TARGETS, when set, builds those targets alone.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: [LANES=\"i686 x64\"] [TARGETS=...] bash scripts/build.sh (no arguments)" >&2; exit 2; }
cd "$(dirname "$0")/.."
for lane in ${LANES:-i686 x64}; do
  case "$lane" in i686|x64) ;; *) echo "build.sh: unknown lane '$lane' in LANES (i686, x64)" >&2; exit 2 ;; esac
  # A lane's tree configured for the shipped files alone gets its tests back.
  if [ ! -f "build/$lane/build.ninja" ] || grep -qx 'BUILD_TESTING:BOOL=OFF' "build/$lane/CMakeCache.txt"; then
    cmake --preset "$lane" -DBUILD_TESTING=ON >/dev/null
  fi
  # shellcheck disable=SC2086
  cmake --build --preset "$lane" ${TARGETS:+--target $TARGETS}
done
