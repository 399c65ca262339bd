#!/usr/bin/env bash
# Builds the shipped files again from a copy of the sources at another path,
# in a build tree of its own, and compares them byte for byte with DIST; then
# checks that DIST's SHA256SUMS verifies the files there. Collects every
# failure.
#   reproducible.sh SOURCE_DIR DIST
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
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

for f in WIDGET.x32 pakstow.exe pakclear.exe SHA256SUMS; do
  if cmp -s "$dist/$f" "$work/src/dist/$f"; then
    echo "same: $f"
  else
    fail "$f differs between $dist and a build at $work/src"
  fi
done
( cd "$dist" && sha256sum --quiet -c SHA256SUMS ) || fail "SHA256SUMS does not verify"
finish "the shipped files built again at another path are the same"
