#!/usr/bin/env bash
# Makes the release package and checks what a user unpacks: the three shipped
# files, a SHA256SUMS that verifies them, in CR LF lines, a read-me in code
# page 932 with CR LF lines no wider than 79 columns that lists every method
# the module registers, the disc's files, each file's size and CRC-32 and the
# programs' file version (package_check.py, shown catching each fault). Then builds the package again
# from a copy of the sources at another path, with the shipped-only preset,
# and wants the same zip to the byte, also with a foreign file put into that
# copy's deliverable folder; and shows that a tree first configured with its
# tests and then without them has no test list left to run. Collects every
# failure.
#   package.sh BUILD_DIR ZIP
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
[ $# -eq 2 ] || { echo "usage: package.sh BUILD_DIR ZIP" >&2; exit 2; }
build=$1 zip=$2
version=${zip##*-}
version=${version%.zip}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t widget-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target release > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
mkdir "$work/unpacked"
python3 - "$zip" "$work/unpacked" > "$work/zip.txt" 2>&1 <<'EOF' || { cat "$work/zip.txt"; exit 1; }
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(i.filename, "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time)
    z.extractall(sys.argv[2])
EOF
want="WIDGET.x32 pakstow.exe pakclear.exe SHA256SUMS README.TXT"
got=$(awk '{print $1}' "$work/zip.txt" | tr '\n' ' ')
[ "$got" = "$want " ] || fail "the package holds [$got], expected [$want ] in that order"
dates=$(awk '{print $2, $3}' "$work/zip.txt" | sort -u)
[ "$(printf '%s\n' "$dates" | wc -l)" -eq 1 ] && [ "${dates#* }" = "00:00:00" ] ||
  fail "the entries' times differ or are not a fixed midnight: $dates"

top=$work/unpacked
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
python3 "$src/tests/pe/package_check.py" "$top" "$version" || fail "package_check.py found faults (above)"
# The check itself, against copies of this package with one fault each.
python3 "$src/tests/pe/package_check_cases.py" "$top" "$version" || fail "package_check_cases.py: the check itself failed (above)"

# The same zip from another path and another build tree, the shipped-only one.
mkdir "$work/copy"
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/copy" -xf - ||
  { echo "FAIL: cannot copy the sources"; exit 1; }
again=$work/copy/build/shipped/package/$(basename "$zip")
( cd "$work/copy" && cmake --preset shipped && cmake --build --preset shipped --target release ) \
  > "$work/copy.log" 2>&1 || { cat "$work/copy.log"; echo "FAIL: the shipped-only build failed"; exit 1; }
same() { [ "$(sha256sum < "$zip")" = "$(sha256sum < "$again")" ]; }
same || fail "a build at $work/copy gives another zip"
# A foreign file in the deliverable folder, newer than the build, does not get in.
cp "$work/copy/build/shipped/dist/pakstow.exe" "$work/copy/build/shipped/dist/WIDGET.x32"
rm -f "$again"
cmake --build "$work/copy/build/shipped" --target release >> "$work/copy.log" 2>&1 || fail "the second package failed"
same || fail "a file put into the deliverable folder got into the zip"

# Configured with tests, then for the shipped files alone: no old test list.
( cd "$work/copy" && cmake --preset i686 && cmake --preset i686 -DBUILD_TESTING=OFF ) >> "$work/copy.log" 2>&1 ||
  { cat "$work/copy.log"; echo "FAIL: configuring the copy failed"; exit 1; }
ctest --test-dir "$work/copy/build/i686" -N > "$work/list.txt" 2>&1
if grep -q 'Total Tests: [1-9]' "$work/list.txt"; then fail "a tree configured without tests still lists its old ones"; fi

finish "$zip"
