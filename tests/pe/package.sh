#!/bin/sh
# Makes the release package and checks what a user unpacks: the three shipped
# files, a SHA256SUMS that verifies them, and a read-me in code page 932.
#   package.sh BUILD_DIR ZIP
set -u
build=$1 zip=$2
work=$(mktemp -d /tmp/widget-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target package > "$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
top="$work/$(basename "$zip" .zip)"
fail=0
got=$(cd "$top" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
want="README.TXT SHA256SUMS WIDGET.x32 pakclear.exe pakstow.exe "
[ "$got" = "$want" ] || { echo "FAIL: the package holds [$got], expected [$want]"; fail=1; }
(cd "$top" && sha256sum --quiet -c SHA256SUMS) || { echo "FAIL: SHA256SUMS does not verify"; fail=1; }
iconv -f CP932 -t UTF-8 "$top/README.TXT" > /dev/null 2>&1 || { echo "FAIL: README.TXT is not code page 932"; fail=1; }
[ $fail -eq 0 ] && echo "ok: $zip"
exit $fail
