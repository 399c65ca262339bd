#!/usr/bin/env bash
# A prefix as the runner makes it: its marker names this Wine and when it was
# made; Wine's own files below drive_c, and only they, are listed as shared
# and are read-only, the settings Wine rewrites left out; a crashing program
# gets no debugger. A prefix whose marker names an older making is made anew,
# its running server stopped first. Collects every failure.
#   new_prefix_case.sh LANE PREFIX
source "$(dirname "$0")/case.sh"
lane=$1 prefix=$2
runner=$(dirname "$0")/../../cmake/wine-lane.sh
rm -rf "$prefix"
at_exit rm -rf "$prefix" "$prefix.lock" "$prefix.setup.log"
at_exit bash "$runner" "$lane" "$prefix" stop

bash "$runner" "$lane" "$prefix" prepare > "$work/prepare.log" 2>&1 || fail "prepare failed: $(cat "$work/prepare.log")"
[ "$(head -n 1 "$prefix/.lane-ready")" = "setup 3, Wine of $(stat -c %Y /usr/share/wine/wine.inf)" ] ||
  fail "the marker's first line: $(head -n 1 "$prefix/.lane-ready")"
made=$(sed -n 2p "$prefix/.lane-ready")
[[ $made =~ ^made\ [0-9]+\.[0-9]+$ ]] || fail "the marker's second line: $made"

shared=$prefix/.lane-shared
for f in drive_c/windows/notepad.exe drive_c/windows/system32/kernel32.dll; do
  grep -qxF "$f" "$shared" || fail "$f is not listed as shared"
done
grep -qxF drive_c/windows/win.ini "$shared" && fail "win.ini, which Wine rewrites, is listed as shared"
while IFS= read -r f; do
  case $f in
    *.ini | drive_c/windows/inf/*) fail "$f, which Wine rewrites, is listed as shared" ;;
    drive_c/*) ;;
    *) fail "$f, outside drive_c, is listed as shared" ;;
  esac
  [ -f "$prefix/$f" ] && [ ! -L "$prefix/$f" ] || fail "$f, listed as shared, is no regular file"
  [[ $(stat -c %A "$prefix/$f") != *w* ]] || fail "$f, listed as shared, can be written: $(stat -c %A "$prefix/$f")"
done < "$shared"
grep -iA3 '^\[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\AeDebug\]' "$prefix/system.reg" |
  grep -qx '"Debugger"="none"' || fail "a crash would get Wine's debugger"

# An older making, its server running: made anew, the server gone.
bash "$runner" "$lane" "$prefix" start > "$work/start.log" 2>&1 || fail "start failed: $(cat "$work/start.log")"
# The server works in a folder named after the prefix's device and inode.
folder=$(printf 'server-%x-%x' "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")
server=''
for p in $(pgrep '^wineserver'); do
  [[ $(readlink "/proc/$p/cwd") != */"$folder" ]] || server=$p
done
[ -n "$server" ] || fail "no server of the prefix found in $folder"
sed -i '1s/.*/setup 2/' "$prefix/.lane-ready"
bash "$runner" "$lane" "$prefix" prepare > "$work/again.log" 2>&1 || fail "prepare again failed: $(cat "$work/again.log")"
[ "$(head -n 1 "$prefix/.lane-ready")" = "setup 3, Wine of $(stat -c %Y /usr/share/wine/wine.inf)" ] ||
  fail "made anew, the marker's first line: $(head -n 1 "$prefix/.lane-ready")"
[ "$(sed -n 2p "$prefix/.lane-ready")" != "$made" ] || fail "the prefix of an older making was not made anew"
[ -z "$server" ] || ! kill -0 "$server" 2> /dev/null || fail "the old prefix's server $server is still running"
finish "a new prefix marked, its shared files listed and read-only; an older one made anew, its server stopped"
