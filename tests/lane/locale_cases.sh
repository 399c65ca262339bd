#!/bin/sh
# The lane needs the ja_JP.UTF-8 locale (Wine's code page 932): without it,
# it stops and says so; with it, among many others, it goes on.
#   locale_cases.sh WINE_LANE_SH
set -u
lane=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# A stand-in for locale -a that lists the file LOCALES names.
cat > "$work/bin/locale" <<'SH'
#!/bin/sh
cat "$LOCALES"
SH
chmod +x "$work/bin/locale"
printf 'C\nC.utf8\nPOSIX\nen_US.utf8\n' > "$work/without"
{ i=0; while [ $i -lt 3000 ]; do echo "xx_XX$i.utf8"; i=$((i + 1)); done; echo ja_JP.utf8
  i=0; while [ $i -lt 3000 ]; do echo "yy_YY$i.utf8"; i=$((i + 1)); done; } > "$work/with"
# After the locale check, an unknown lane ends the script with exit code 2.
try() { LOCALES=$1 PATH="$work/bin:$PATH" WIDGET_LANE=none WINEPREFIX="$work/prefix" sh "$lane" run true 2>"$work/err"; }

fail=0
try "$work/without"
status=$?
if [ $status -ne 1 ] || ! grep -q "the ja_JP.UTF-8 locale is missing" "$work/err"; then
  echo "FAIL: without the locale: exit $status, said: $(cat "$work/err")"; fail=1
fi
try "$work/with"
status=$?
[ $status -eq 2 ] || { echo "FAIL: with the locale: exit $status, said: $(cat "$work/err")"; fail=1; }
[ $fail -ne 0 ] || echo "ok: a missing locale named, a present one found"
exit $fail
