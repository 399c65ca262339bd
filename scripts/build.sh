#!/usr/bin/env bash
# Configures and builds both lanes: the shipped 32-bit files land in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
for lane in ${LANES:-i686 x64}; do
  [ -f "build/$lane/build.ninja" ] || cmake --preset "$lane" >/dev/null
  cmake --build --preset "$lane"
done
