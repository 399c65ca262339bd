#!/usr/bin/env bash
# Makes the release package and checks what a user unpacks: the shipped files
# in their order, then SHA256SUMS and README.TXT, at one fixed time; a
# SHA256SUMS that verifies them, in CR LF lines; the zip's own SHA-256 printed
# by the build; a read-me in code page 932 with CR LF lines no wider than 75
# columns that lists every method the module registers, the disc's files, each
# file's size and CRC-32 and the programs' file version (package_check.py,
# shown catching each fault). That the same zip comes from another checkout
# path is reproducible.sh's part. Collects every failure.
#   package.sh PYTHON BUILD_DIR ZIP VERSION SHIPPED_FILE...
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
[ $# -ge 5 ] || { echo "usage: package.sh PYTHON BUILD_DIR ZIP VERSION SHIPPED_FILE..." >&2; exit 2; }
python=$1 build=$2 zip=$3 version=$4
shift 4
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t widget-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target release > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
# Printed each time, built or not: what is published beside the zip.
grep -qx "$(sha256sum "$zip" | cut -d' ' -f1)  $zip" "$work/build.log" ||
  fail "the build did not print the zip's SHA-256 and path: $(cat "$work/build.log")"
mkdir "$work/unpacked"
"$python" - "$zip" "$work/unpacked" > "$work/zip.txt" 2>&1 <<'PY' || { cat "$work/zip.txt"; exit 1; }
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(i.filename, "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time)
    z.extractall(sys.argv[2])
PY
want="$* SHA256SUMS README.TXT"
got=$(awk '{print $1}' "$work/zip.txt" | tr '\n' ' ')
[ "$got" = "$want " ] || fail "the package holds [$got], expected [$want ] in that order"
dates=$(awk '{print $2, $3}' "$work/zip.txt" | sort -u)
[ "$(printf '%s\n' "$dates" | wc -l)" -eq 1 ] && [ "${dates#* }" = "00:00:00" ] ||
  fail "the entries' times differ or are not a fixed midnight: $dates"

top=$work/unpacked
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
"$python" "$src/tests/pe/package_check.py" "$top" "$version" || fail "package_check.py found faults (above)"
# The check itself, against copies of this package with one fault each.
"$python" "$src/tests/pe/package_check_cases.py" "$top" "$version" ||
  fail "package_check_cases.py: the check itself failed (above)"
finish "$zip"
