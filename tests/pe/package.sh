#!/bin/sh
# Makes the release package and checks what a user unpacks: the three shipped
# files, a SHA256SUMS that verifies them, in CR LF lines, a read-me in code
# page 932 with CR LF lines that lists every method the module registers, the
# disc's files and each file's size and CRC-32. Then builds the package again
# from a copy of the sources at another path, with the shipped-only preset,
# and wants the same zip to the byte, also with a foreign file put into that
# copy's deliverable folder; and shows that a tree first configured with its
# tests and then without them has no test list left to run.
#   package.sh BUILD_DIR ZIP
set -u
[ $# -eq 2 ] || { echo "usage: package.sh BUILD_DIR ZIP" >&2; exit 2; }
build=$1 zip=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d -t widget-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cmake --build "$build" --target package > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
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
[ "$got" = "$want " ] || bad "the package holds [$got], expected [$want ] in that order"
dates=$(awk '{print $2, $3}' "$work/zip.txt" | sort -u)
[ "$(printf '%s\n' "$dates" | wc -l)" -eq 1 ] && [ "${dates#* }" = "00:00:00" ] ||
  bad "the entries' times differ or are not a fixed midnight: $dates"

top=$work/unpacked
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || bad "SHA256SUMS does not verify"
python3 - "$top" <<'EOF' || fail=1
import os, re, sys, zlib
top = sys.argv[1]
def bad(text):
    print("FAIL: " + text)
    global failed
    failed = True
failed = False
def crlf_only(name, data):
    if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
        bad(name + " has lines that do not end in CR LF")
sums = open(os.path.join(top, "SHA256SUMS"), "rb").read()
crlf_only("SHA256SUMS", sums)
raw = open(os.path.join(top, "README.TXT"), "rb").read()
crlf_only("README.TXT", raw)
try:
    text = raw.decode("cp932")
except UnicodeDecodeError as e:
    bad("README.TXT is not code page 932: %s" % e)
    sys.exit(1)
if "バージョン 1.0.0.1" not in text or "版" in text:
    bad("README.TXT does not give its version as \"バージョン 1.0.0.1\", or still says 版")
# The method table as the module holds it.
module = open(os.path.join(top, "WIDGET.x32"), "rb").read()
start = module.find(b"xtra Widget\n")
table = module[start:module.index(b"\0", start)].decode("ascii") if start >= 0 else ""
methods = [line.split(" ")[0] for line in table.split("\n")[3:] if line]
if len(methods) != 16:
    bad("found %d methods in the module's table, expected 16" % len(methods))
for name in methods:
    if not re.search(r"^  %s( |$)" % name, text, re.M):
        bad("README.TXT does not list the method " + name)
for path in ["tollek\\ORLinfo.ini", "tollek\\tollek.ini", "tollek\\tollek.exe", "tollek\\xtras\\Quenlo.x32",
             "tollek\\xtras\\Ferrit.x32", "tollek\\brenwick.dir", "tollek\\Yantor.dll"]:
    if path not in text:
        bad("README.TXT does not name the disc's " + path)
for name in ["WIDGET.x32", "pakstow.exe", "pakclear.exe"]:
    data = open(os.path.join(top, name), "rb").read()
    line = "  %-13s %7s バイト   CRC-32 %08X" % (name, format(len(data), ","), zlib.crc32(data))
    if line not in text:
        bad("README.TXT does not give %s's size and CRC-32 as: %s" % (name, line.strip()))
sys.exit(1 if failed else 0)
EOF

# The same zip from another path and another build tree, the shipped-only one.
mkdir "$work/copy"
tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/copy" -xf - ||
  { echo "FAIL: cannot copy the sources"; exit 1; }
again=$work/copy/build/shipped/package/$(basename "$zip")
( cd "$work/copy" && cmake --preset shipped && cmake --build --preset shipped --target package ) \
  > "$work/copy.log" 2>&1 || { cat "$work/copy.log"; echo "FAIL: the shipped-only build failed"; exit 1; }
same() { [ "$(sha256sum < "$zip")" = "$(sha256sum < "$again")" ]; }
same || bad "a build at $work/copy gives another zip"
# A foreign file in the deliverable folder, newer than the build, does not get in.
cp "$work/copy/build/shipped/dist/pakstow.exe" "$work/copy/build/shipped/dist/WIDGET.x32"
rm -f "$again"
cmake --build "$work/copy/build/shipped" --target package >> "$work/copy.log" 2>&1 || bad "the second package failed"
same || bad "a file put into the deliverable folder got into the zip"

# Configured with tests, then for the shipped files alone: no old test list.
( cd "$work/copy" && cmake --preset i686 && cmake --preset i686 -DBUILD_TESTING=OFF ) >> "$work/copy.log" 2>&1 ||
  { cat "$work/copy.log"; echo "FAIL: configuring the copy failed"; exit 1; }
ctest --test-dir "$work/copy/build/i686" -N > "$work/list.txt" 2>&1
grep -q 'Total Tests: [1-9]' "$work/list.txt" && bad "a tree configured without tests still lists its old ones"

[ $fail -eq 0 ] && echo "ok: $zip"
exit $fail
