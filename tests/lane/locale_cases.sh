#!/usr/bin/env bash
# The lane needs the ja_JP.UTF-8 locale (Wine's code page 932): without it,
# the runner stops and says so; with it, among many others, it goes on.
# Collects every failure.
#   locale_cases.sh WINE_LANE_SH
source "$(dirname "$0")/case.sh"
runner=$1
mkdir "$work/bin"
# A stand-in for locale -a that lists the file LOCALES names.
cat > "$work/bin/locale" <<'SH'
#!/bin/sh
cat "$LOCALES"
SH
chmod +x "$work/bin/locale"
printf 'C\nC.utf8\nPOSIX\nen_US.utf8\n' > "$work/without"
{
  for ((i = 0; i < 3000; i++)); do echo "xx_XX$i.utf8"; done
  echo ja_JP.utf8
  for ((i = 0; i < 3000; i++)); do echo "yy_YY$i.utf8"; done
} > "$work/with"
# Past the locale check, a display file that is not there ends the runner
# with exit code 2 before it makes a prefix.
try() {
  LOCALES=$1 PATH="$work/bin:$PATH" bash "$runner" x64 "$work/prefix" --x11 "$work/none" prepare 2> "$work/err"
}

try "$work/without"
status=$?
[ $status -eq 1 ] && grep -q "the ja_JP.UTF-8 locale is missing" "$work/err" ||
  fail "without the locale: exit $status, said: $(cat "$work/err")"
try "$work/with"
status=$?
[ $status -eq 2 ] || fail "with the locale: exit $status, said: $(cat "$work/err")"
finish "a missing locale named, a present one found"
