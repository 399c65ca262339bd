#!/bin/sh
# Builds the shipped files again from a copy of the sources at another path,
# in a build tree of its own, and compares them byte for byte with DIST; then
# checks that DIST's SHA256SUMS verifies the files there.
#   reproducible.sh SOURCE_DIR DIST
set -u
src=$1 dist=$2
work=$(mktemp -d -t widget-rebuild.XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/src"
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf "$work/src.tar" . || exit 1
tar -C "$work/src" -xf "$work/src.tar" || exit 1
( cd "$work/src" &&
  cmake --preset i686 -DBUILD_TESTING=OFF > "$work/configure.log" 2>&1 &&
  cmake --build --preset i686 --target widget pakstow pakclear sha256sums > "$work/build.log" 2>&1 ) || {
  echo "FAIL: the second build failed"; cat "$work/configure.log" "$work/build.log" 2>/dev/null; exit 1; }

fail=0
for f in WIDGET.x32 pakstow.exe pakclear.exe SHA256SUMS; do
  if cmp -s "$dist/$f" "$work/src/dist/$f"; then
    echo "same: $f"
  else
    echo "FAIL: $f differs between $dist and a build at $work/src"; fail=1
  fi
done
( cd "$dist" && sha256sum --quiet -c SHA256SUMS ) || { echo "FAIL: SHA256SUMS does not verify"; fail=1; }
exit $fail
