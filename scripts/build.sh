#!/usr/bin/env bash
# Configures and builds both lanes: the shipped 32-bit files land in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
for lane in ${LANES:-i686 x64}; do
  [ -f "build/$lane/build.ninja" ] || cmake --preset "$lane" >/dev/null
  cmake --build --preset "$lane"
done

# Size of each shipped file against its budget.
if [ -d dist ]; then
  echo "Shipped files (dist/):"
  for f in dist/WIDGET.x32 dist/pakstow.exe dist/pakclear.exe; do
    [ -f "$f" ] || continue
    case "$f" in *.x32) budget=24576 ;; *) budget=16384 ;; esac
    size=$(stat -c %s "$f")
    verdict=ok; [ "$size" -le "$budget" ] || verdict="OVER BUDGET"
    printf '  %-20s %6d bytes (budget %d) %s\n' "$(basename "$f")" "$size" "$budget" "$verdict"
  done
fi
