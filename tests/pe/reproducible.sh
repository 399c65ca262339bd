#!/usr/bin/env bash
# Builds the shipped files and the release package again, from a copy of the
# sources at another path, in the shipped-only tree: the deliverable folder's
# files and the zip must be the same to the byte as DIST's and ZIP, also with
# a foreign file put into that copy's deliverable folder; and DIST's
# SHA256SUMS must verify the files there. Then shows that a tree first
# configured with its tests and then without them has no test list left to
# run. ZIP is made first (package.sh's check runs on it). Collects every
# failure.
#   reproducible.sh BUILD_DIR DIST ZIP SHIPPED_FILE...
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
[ $# -ge 4 ] || { echo "usage: reproducible.sh BUILD_DIR DIST ZIP SHIPPED_FILE..." >&2; exit 2; }
build=$1 dist=$2 zip=$3
shift 3
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t widget-rebuild.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target release > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
mkdir "$work/copy"
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/copy" -xf - ||
  { echo "FAIL: cannot copy the sources"; exit 1; }
again_dist=$work/copy/build/shipped/dist
again=$work/copy/build/shipped/package/$(basename "$zip")
( cd "$work/copy" && cmake --preset shipped && cmake --build --preset shipped --target release sha256sums ) \
  > "$work/copy.log" 2>&1 || { cat "$work/copy.log"; echo "FAIL: the shipped-only build failed"; exit 1; }

for f in "$@" SHA256SUMS; do
  if cmp -s "$dist/$f" "$again_dist/$f"; then
    echo "same: $f"
  else
    fail "$f differs between $dist and a build at $work/copy"
  fi
done
( cd "$dist" && sha256sum --quiet -c SHA256SUMS ) || fail "SHA256SUMS does not verify"

same() { [ "$(sha256sum < "$zip")" = "$(sha256sum < "$again")" ]; }
same || fail "a build at $work/copy gives another zip"
# A foreign file in the deliverable folder, newer than the build, does not get in.
cp "$again_dist/$2" "$again_dist/$1"
rm -f "$again"
cmake --build "$work/copy/build/shipped" --target release >> "$work/copy.log" 2>&1 || fail "the second package failed"
same || fail "a file put into the deliverable folder got into the zip"

# Configured with tests, then for the shipped files alone: no old test list.
( cd "$work/copy" && cmake --preset i686 && cmake --preset i686 -DBUILD_TESTING=OFF ) >> "$work/copy.log" 2>&1 ||
  { cat "$work/copy.log"; echo "FAIL: configuring the copy failed"; exit 1; }
ctest --test-dir "$work/copy/build/i686" -N > "$work/list.txt" 2>&1
if grep -q 'Total Tests: [1-9]' "$work/list.txt"; then fail "a tree configured without tests still lists its old ones"; fi

finish "the shipped files and the package built again at another path are the same"
