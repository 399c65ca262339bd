#!/bin/sh
# Static checks of a shipped PE file: 32-bit x86, Windows GUI subsystem 4.0 (so
# that Windows 95 and NT 4.0 load it), no TLS or static constructors, imports
# only what the allow-list names (one "dll!function" per line: functions known
# to exist on both systems), code of the 80386 instruction set only, and for a
# module exactly the given export names, none decorated.
#   pecheck.sh OBJDUMP FILE ALLOWLIST [EXPORT...]
set -u
objdump=$1 file=$2 allow=$3
shift 3
fail=0
bad() { echo "FAIL: $*"; fail=1; }

dump=$("$objdump" -p "$file") || { echo "FAIL: cannot read $file"; exit 1; }
field() { printf '%s\n' "$dump" | awk -v k="$1" '$1 == k {print $2; exit}'; }

printf '%s\n' "$dump" | grep -q 'file format pei-i386' || bad "not a 32-bit x86 PE file"
[ "$(field Magic)" = "010b" ] || bad "optional header is not PE32"
[ "$(field Subsystem)" = "00000002" ] || bad "subsystem is not Windows GUI"
[ "$(field MajorSubsystemVersion)" = "4" ] && [ "$(field MinorSubsystemVersion)" = "0" ] \
  || bad "subsystem version is not 4.0"
[ "$(field MajorOSystemVersion)" -le 4 ] || bad "asks for a newer Windows"
tls=$(printf '%s\n' "$dump" | awk '/Thread Storage Directory/ {print $3; exit}')
[ -z "$tls" ] || [ "$tls" = "00000000" ] || bad "has a TLS directory"

# Nothing runs static constructors here: there is no C runtime to call them.
sections=$("$objdump" -h "$file" | awk '$1 ~ /^[0-9]+$/ {print $2}')
for s in $sections; do
  case "$s" in .ctors*|.dtors*|.CRT*|.tls*) bad "has a $s section (static construction or TLS)" ;; esac
done

# Imports: "DLL Name: X" followed by its function lines ("vma hint name").
imports=$(printf '%s\n' "$dump" | awk '
  /^\tDLL Name: / { dll = tolower($3); next }
  dll != "" && /^\t[0-9a-f]+\t *[0-9]+ +[^ ]+$/ { print dll "!" $3; next }
  /^$/ { dll = "" }')
for imp in $imports; do
  grep -qixF "$imp" "$allow" || bad "import not allowed: $imp"
done

if [ $# -gt 0 ]; then
  exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/ {t = 1; next} t && /^\t\[/ {print $NF; next} t {t = 0}')
  want=$(printf '%s\n' "$@" | sort)
  got=$(printf '%s\n' "$exports" | sort)
  [ "$want" = "$got" ] || bad "exports are [$(echo $got)], expected [$(echo $want)]"
fi

code=$(sh "$(dirname "$0")/i386check.sh" "$objdump" "$file") || { printf '%s\n' "$code"; fail=1; }

if [ $fail -eq 0 ]; then echo "ok: $file"; fi
exit $fail
