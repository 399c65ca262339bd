#!/usr/bin/env bash
# Checks the PE headers of the installer and the remover: the machine of the
# lane, Windows GUI subsystem 4.0, and imports from kernel32 alone, each a
# function that Windows 95 and NT 4.0 both have.
#   install_headers.sh OBJDUMP LANE PROGRAM...
set -euo pipefail
objdump=$1 lane=$2
shift 2

allowed=" CopyFileA CreateDirectoryA DeleteFileA ExitProcess GetCurrentDirectoryA GetModuleHandleA "
allowed+=" GetPrivateProfileStringA GetWindowsDirectoryA RemoveDirectoryA SetFileAttributesA "
case "$lane" in
  i686) format=pei-i386 ;;
  x64) format=pei-x86-64 ;;
esac

status=0
fail() { echo "FAILED: $program: $*" >&2; status=1; }
for program in "$@"; do
  headers=$("$objdump" -p "$program")
  grep -q "file format $format\$" <<<"$headers" || fail "not $format"
  grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" || fail "not a Windows GUI program"
  grep -Eq '^MajorSubsystemVersion[[:space:]]+4$' <<<"$headers" || fail "subsystem major version is not 4"
  grep -Eq '^MinorSubsystemVersion[[:space:]]+0$' <<<"$headers" || fail "subsystem minor version is not 0"
  dlls=$(grep -E '^[[:space:]]*DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort -u | tr '\n' ' ')
  [ "$dlls" = "KERNEL32.DLL " ] || fail "imports from: $dlls"
  # Import lines below the DLL name: hint/name address, hint, name.
  functions=$(awk '/DLL Name:/ {on=1; next} on && NF==3 && $2 ~ /^[0-9]+$/ {print $3} on && NF==0 {on=0}' <<<"$headers")
  [ -n "$functions" ] || fail "no imported functions found"
  for f in $functions; do
    [[ "$allowed" == *" $f "* ]] || fail "imports $f"
  done
  echo "$program: $format, Windows GUI 4.0, kernel32: $(echo $functions)"
done
exit $status
