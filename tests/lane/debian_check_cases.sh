#!/usr/bin/env bash
# scripts/debian-check.sh as root beside a hostile user, on a stand-in
# system: its mmdebstrap makes a tar of a tiny root (bash, perl and sleep of
# this machine), and the checkout it clones has stand-ins for setup.sh, the
# root command and test.sh that report what they can reach from the sandbox.
#   - DIR is refused when a symlink lies anywhere on its path (the link could
#     lead root to delete and re-mode any folder), or when a folder on the
#     path as given can be changed by others; the sticky bit excuses others'
#     write permission only on the way to DIR, not on DIR itself;
#   - an existing DIR is taken only when empty or an earlier run's;
#   - DIR is closed (mode 710) before the system is unpacked into it;
#   - a failing mmdebstrap, a setup.sh that names no root command, or a
#     failing root step stops the run with the last lines of that step's log
#     shown; a run that passes shows the system's name, setup.sh's and the
#     root step's output, the root step's time, the test command's summary
#     once and what it left running;
#   - the system's uid lies outside the subordinate ranges of /etc/subuid
#     and /etc/subgid, and is no user's or group's (the case's files bound
#     over them in a mount namespace of its own);
#   - nothing inside can type into the caller's terminal (TIOCSTI, where the
#     kernel allows it): run under a terminal of the case's own, which then
#     reads whatever was typed; nor send it control characters;
#   - the root step keeps only dpkg's capabilities and sees /proc/sys
#     read-only: a static program of the case's, given the handle of a file
#     outside the root, cannot open it (open_by_handle_at);
#   - with --reuse, the kept system's os-release is read, not run, and
#     neither it nor etc/passwd is read through a link or from a FIFO, nor
#     more than 4 KB of it shown; a kept home/user that is a link is refused;
#     a test command that fails before its summary gives its exit code.
# Needs root, bwrap and setpriv (exit 77 otherwise). Collects every failure.
#   debian_check_cases.sh DEBIAN_CHECK_SH
source "$(dirname "$0")/case.sh"
script=$1
[ "$(id -u)" -eq 0 ] && command -v bwrap > /dev/null && command -v setpriv > /dev/null ||
  { echo "skipped: needs root, bwrap and setpriv"; exit 77; }
chmod 711 "$work"   # the system's user passes through to DIR
mkdir "$work/bin" "$work/repo" "$work/repo/scripts" "$work/tiny"

# The tiny root, as a tar like mmdebstrap's.
tiny=$work/tiny
mkdir -p "$tiny"/{usr/bin,usr/lib64,usr/lib/x86_64-linux-gnu,etc,home,dev,proc,tmp,root}
ln -s usr/bin "$tiny/bin"; ln -s usr/lib "$tiny/lib"; ln -s usr/lib64 "$tiny/lib64"
for prog in bash perl sleep; do
  path=$(command -v "$prog")
  cp -L "$path" "$tiny/usr/bin/$prog"
  for lib in $(ldd "$path" | grep -o '/[^ ]*'); do
    case "$lib" in /usr/*) to=$lib ;; *) to=/usr$lib ;; esac
    mkdir -p "$tiny${to%/*}"
    cp -L "$lib" "$tiny$to"
  done
done
# A static program that prints a file's handle (handle PATH), or opens the
# file a handle names and prints its start (handle open HANDLE).
cat > "$work/handle.c" <<'C'
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char **argv) {
  struct { struct file_handle h; unsigned char bytes[MAX_HANDLE_SZ]; } fh;
  if (argc == 2) {
    int mount_id;
    fh.h.handle_bytes = MAX_HANDLE_SZ;
    if (name_to_handle_at(AT_FDCWD, argv[1], &fh.h, &mount_id, 0) != 0) { perror("name_to_handle_at"); return 1; }
    printf("%d:", fh.h.handle_type);
    for (unsigned i = 0; i < fh.h.handle_bytes; i++) printf("%02x", fh.h.f_handle[i]);
    printf("\n");
    return 0;
  }
  if (argc != 3 || sscanf(argv[2], "%d:", &fh.h.handle_type) != 1 || !strchr(argv[2], ':')) return 2;
  const char *hex = strchr(argv[2], ':') + 1;
  fh.h.handle_bytes = strlen(hex) / 2;
  for (unsigned i = 0; i < fh.h.handle_bytes && i < MAX_HANDLE_SZ; i++) sscanf(hex + 2 * i, "%2hhx", &fh.h.f_handle[i]);
  int fd = open_by_handle_at(open("/", O_RDONLY | O_DIRECTORY), &fh.h, O_RDONLY);
  if (fd < 0) { printf("open_by_handle_at: %s\n", strerror(errno)); return 1; }
  char text[64] = "";
  printf("read %.*s\n", (int)read(fd, text, sizeof text - 1), text);
  return 0;
}
C
echo host-secret > "$work/secret"
chmod 600 "$work/secret"
handle=
if gcc -static -O -o "$tiny/usr/bin/handle" "$work/handle.c" 2> "$work/gcc.log"; then
  handle=$("$tiny/usr/bin/handle" "$work/secret") || fail "no handle for $work/secret: $handle"
else
  echo "no static C program (gcc -static: $(head -1 "$work/gcc.log")): open_by_handle_at not tried"
fi
printf '#!/bin/sh\n' > "$tiny/usr/bin/wine"
chmod 755 "$tiny/usr/bin/wine"
echo 'root:x:0:0:root:/root:/bin/bash' > "$tiny/etc/passwd"
echo 'root:x:0:' > "$tiny/etc/group"
printf 'NAME="Stand-in"\nPRETTY_NAME="Stand-in Debian"\n' > "$tiny/etc/os-release"
: > "$tiny/etc/resolv.conf"
chmod 1777 "$tiny/tmp"
tar -C "$tiny" --owner=0 --group=0 -cf "$work/tiny.tar" .
# One whose setup.sh stand-in names no root command, one whose root step fails.
: > "$tiny/etc/stand-in-quiet"
tar -C "$tiny" --owner=0 --group=0 -cf "$work/quiet.tar" .
rm "$tiny/etc/stand-in-quiet"
: > "$tiny/etc/stand-in-root-fails"
tar -C "$tiny" --owner=0 --group=0 -cf "$work/root-fails.tar" .

cat > "$work/bin/mmdebstrap" <<'SH'
#!/bin/sh
# Fails at once when told to; else the last argument gets the tiny root.
[ -z "$STANDIN_FAIL" ] || { echo "mmdebstrap stand-in: failing" >&2; exit 1; }
for out; do :; done
cp "$TINY_TAR" "$out"
SH
# tar, as debian-check unpacks the system: notes how open its folder is then.
real_tar=$(command -v tar)
cat > "$work/bin/tar" <<SH
#!/bin/sh
[ "\$1" != -C ] || echo "unpacked with DIR at mode \$(stat -c %a "\${2%/*}")" >> "$work/record"
exec "$real_tar" "\$@"
SH
chmod +x "$work/bin/"*

# The checkout: the script under test and stand-ins that report, each after
# trying to type into the terminal. setup.sh names the root command until it
# has run.
cp "$script" "$work/repo/scripts/debian-check.sh"
cat > "$work/repo/scripts/type.sh" <<'SH'
perl -e 'open(my $t, "+<", "/dev/tty") or die "$ARGV[0]: no terminal: $!\n";
         for (split //, "echo TYPED-BY-$ARGV[0]\n") { ioctl($t, 0x5412, $_) or die "$ARGV[0]: TIOCSTI: $!\n" }
         print "$ARGV[0]: typed into the terminal\n"' "$1" 2>&1
SH
cat > "$work/repo/scripts/setup.sh" <<'SH'
bash scripts/type.sh setup
# A window title, a screen clear, a cursor-position query (whose answer the
# terminal would type into root's input), and the same query as a C1 control.
printf 'setup: \033]0;owned\007\033[2J\033[6n\302\233c\r\n'
[ -e /etc/stand-in-installed ] && exit 0
[ ! -e /etc/stand-in-quiet ] || { echo "setup: names no root command"; exit 1; }
echo "run as root: bash scripts/root.sh"
exit 1
SH
cat > "$work/repo/scripts/root.sh" <<'SH'
bash scripts/type.sh root
[ ! -e /etc/stand-in-root-fails ] || { echo "root step: failing"; exit 1; }
sleep 2   # a step that takes time is timed
: > /etc/stand-in-installed
echo "root step $(while read -r k v; do [ "$k" != CapEff: ] || echo "capabilities $v"; done < /proc/self/status)"
if [ -w /proc/sys/kernel/domainname ]; then echo "root step /proc/sys writable"; else echo "root step /proc/sys read-only"; fi
[ ! -x /usr/bin/handle ] || echo "root step by handle: $(handle open "$(< scripts/handle)" 2>&1)"
SH
echo "$handle" > "$work/repo/scripts/handle"
cat > "$work/repo/scripts/test.sh" <<'SH'
bash scripts/type.sh test
[ ! -e /etc/stand-in-no-summary ] || exit 3
echo "100% tests passed, 0 tests failed out of 1"
SH
git -C "$work/repo" init -q && git -C "$work/repo" add -A &&
  git -C "$work/repo" -c user.name=case -c user.email=case@localhost commit -qm stand-in || exit 1

# One run of debian-check on a terminal of its own, which afterwards reads
# what was typed into it: check ARGS... -> $work/out, $work/typed, $status
# (124: it hung). With SUBIDS=1, in a mount namespace whose /etc/subuid,
# /etc/subgid, /etc/passwd and /etc/group are the case's.
check() {
  : > "$work/record"
  local around=()
  # shellcheck disable=SC2016
  [ -z "${SUBIDS:-}" ] || around=(unshare --mount bash -c \
    'for f in subuid subgid passwd group; do mount --bind "$W/etc/$f" "/etc/$f" || exit; done; exec "$@"' -)
  "${around[@]}" python3 - "$work" "$@" <<'PY' > "$work/typed"
import os, pty, sys
work, args = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    os.execvp("bash", ["bash", "-c", 'timeout 60 bash "$@" > "$W/out" 2>&1; echo $? > "$W/status"; '
                       'while read -r -t 1 line; do echo "typed: $line" >> "$W/typed-lines"; done',
                       "-", work + "/repo/scripts/debian-check.sh"] + args)
out = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
os.waitpid(pid, 0)
PY
  status=$(cat "$work/status")
  cat "$work/typed-lines" 2> /dev/null > "$work/typed"
  rm -f "$work/typed-lines"
}
export W=$work TINY_TAR=$work/tiny.tar STANDIN_FAIL=
export PATH=$work/bin:$PATH

# Refused: name | how the case sets it up (a shell line) | DIR | what the message says
mkdir -m 700 "$work/target" "$work/target/root"
: > "$work/target/root/canary"
mkdir -m 1777 "$work/shared"
ln -s "$work/target" "$work/shared/link"
ln -s "$work" "$work/shared/up"
while IFS='|' read -r name setup dir says; do
  eval "$setup"
  STANDIN_FAIL=1 check trixie "$dir"
  [ "$status" = 2 ] && grep -qF "$says" "$work/out" || fail "$name: exit $status, not refused with '$says': $(cat "$work/out")"
  [ -e "$work/target/root/canary" ] ||
    { fail "$name: the canary behind the link was deleted"; mkdir -p "$work/target/root"; : > "$work/target/root/canary"; }
  [ "$(stat -c %a "$work/target")" = 700 ] || { fail "$name: the link's target was re-moded"; chmod 700 "$work/target"; }
done <<CASES
DIR a link in a shared folder|:|$work/shared/link|a symlink on its path leads to $work/target
a link on the way to DIR|:|$work/shared/up/target|a symlink on its path leads to $work/target
DIR relative, through a link|cd "$work/shared"|link|a symlink on its path leads to $work/target
DIR writable by others, sticky|cd /; mkdir -m 1777 "$work/sticky"|$work/sticky|$work/sticky can be written by others
DIR writable by its group|mkdir -m 770 "$work/group"|$work/group|$work/group can be written by others
DIR in another user's folder|mkdir -m 755 "$work/theirs"; chown 54321 "$work/theirs"|$work/theirs/dir|$work/theirs belongs to uid 54321
DIR in a folder others can write to|mkdir -m 777 "$work/open"|$work/open/dir|$work/open can be written by others
DIR holding others' files|mkdir -m 755 "$work/full"; : > "$work/full/data"|$work/full|it holds files, and no earlier run made it
CASES
cd /
[ ! -e "$work/open/dir" ] && [ ! -e "$work/theirs/dir" ] || fail "DIR made in a folder that was refused"

[ "$(stat -c %a "$work/full")" = 755 ] || fail "a refused DIR holding files was re-moded"

# Stopped before the test command, with the failing step's last lines shown
# from its log: name | environment | its log | what it says
while IFS='|' read -r name environment log says; do
  (export "${environment:?}"; check trixie "$work/stopped")
  status=$(cat "$work/status")
  [ "$status" = 1 ] && grep -qF "$says" "$work/out" || fail "$name: exit $status, not 1 with '$says': $(cat "$work/out")"
  grep -qF "$says" "$work/stopped/$log" || fail "$name: '$says' is not in $log"
  rm -rf "$work/stopped"
done <<CASES
mmdebstrap failing|STANDIN_FAIL=1|mmdebstrap.log|mmdebstrap stand-in: failing
setup.sh naming no root command|TINY_TAR=$work/quiet.tar|1-setup.log|setup: names no root command
the root step failing|TINY_TAR=$work/root-fails.tar|2-root.log|root step: failing
CASES

# Taken: a folder of root's, open to all (755) until the system comes;
# beside a user whose subordinate ranges cover uids 50000 to 50005, a user
# 50006 and a group 50007.
mkdir -m 755 "$work/ok"
mkdir "$work/etc"
echo "other:50000:3" > "$work/etc/subuid"
echo "other:50003:3" > "$work/etc/subgid"
{ cat /etc/passwd; echo "taken:x:50006:50006::/nonexistent:/usr/sbin/nologin"; } > "$work/etc/passwd"
{ cat /etc/group; echo "taken:x:50007:"; } > "$work/etc/group"
if [ -f /etc/subuid ] && [ -f /etc/subgid ]; then SUBIDS=1 check --keep trixie "$work/ok"
else echo "no /etc/subuid and /etc/subgid here: subordinate ranges not tried"; check --keep trixie "$work/ok"; fi
[ "$status" = 0 ] || fail "a folder of root's: exit $status: $(cat "$work/out")"
uid=$(sed -n 's/^user:x:\([0-9]*\):.*/\1/p' "$work/ok/root/etc/passwd")
[ -n "$uid" ] && { [ "$uid" -lt 50000 ] || [ "$uid" -gt 50007 ]; } ||
  fail "the system's user got uid '$uid', which another user's subordinate range, a user or a group has"
if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' "$work/out"; then
  fail "control characters reached the terminal: $(LC_ALL=C grep -n $'[\x01-\x08\x0b-\x1f\x7f]\|\xc2[\x80-\x9f]' "$work/out" | od -c | head -5)"
fi
[ "$(grep -c "^100% tests passed" "$work/out")" = 1 ] || fail "the test command's summary was not shown once: $(cat "$work/out")"
grep -q "^root step /proc/sys" "$work/out" || fail "the root step's output was not shown: $(cat "$work/out")"
[ "$(grep -c "^run as root: bash scripts/root.sh" "$work/out")" = 1 ] || fail "setup.sh's output was not shown once: $(cat "$work/out")"
grep -q "^left running:" "$work/out" || fail "what the test command left running was not shown: $(cat "$work/out")"
grep -qE "installed in ([2-9]|[1-9][0-9]+) s" "$work/out" || fail "the root step's time was not what it took: $(grep installed "$work/out")"
grep -q " s: Stand-in Debian$" "$work/out" || fail "the system's name was not shown: $(grep "system ready" "$work/out")"
grep -qx "unpacked with DIR at mode 710" "$work/record" || fail "the system was unpacked with DIR open: $(cat "$work/record")"
cat "$work/ok/"[0-9]-*.log > "$work/logs" 2> /dev/null
for step in setup root test; do
  grep -q "^$step: " "$work/logs" || fail "the $step stand-in did not run: $(cat "$work/out")"
  ! grep -q "^$step: typed into the terminal" "$work/logs" || fail "$step could type into the terminal"
done
if [ -s "$work/typed" ]; then fail "the terminal read what the sandbox typed: $(cat "$work/typed")"; fi
caps=$(sed -n 's/^root step capabilities //p' "$work/logs")
# CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID SETFCAP, nothing else.
[ -n "$caps" ] && (((16#$caps & ~16#800000fb) == 0)) || fail "the root step kept capabilities $caps"
grep -qx "root step /proc/sys read-only" "$work/logs" || fail "the root step could write to /proc/sys"
if [ -n "$handle" ]; then
  grep -qx "root step by handle: open_by_handle_at: Operation not permitted" "$work/logs" ||
    fail "the root step opened a file outside its root by its handle: $(grep "^root step by handle" "$work/logs")"
fi

# Again with the kept system, as its root left it: each change made before
# the run and taken back after it.
# name | the change (a shell line, in the kept etc) | taking it back | exit code | what it says ("-": anything)
mkdir -p "$work/elsewhere/widget"
cp "$work/ok/root/etc/passwd" "$work/elsewhere/passwd"
while IFS='|' read -r name change undo want says; do
  : > "$work/elsewhere/widget/canary"
  (cd "$work/ok/root/etc" && eval "$change")
  check --reuse trixie "$work/ok"
  (cd "$work/ok/root/etc" && eval "$undo")
  [ "$status" = "$want" ] || fail "--reuse, $name: exit $status, not $want: $(cat "$work/out")"
  [ "$says" = - ] || grep -qF "$says" "$work/out" || fail "--reuse, $name: did not say '$says': $(cat "$work/out")"
  [ ! -e "$work/ran" ] || { fail "--reuse, $name: ran the kept system's os-release"; rm "$work/ran"; }
  [ -e "$work/elsewhere/widget/canary" ] || fail "--reuse, $name: removed a folder behind a link"
  if awk 'length > 4200 { found = 1 } END { exit !found }' "$work/out"; then
    fail "--reuse, $name: a line of more than 4 KB shown"
  fi
done <<CASES
os-release a shell line|cp os-release os-release.kept; printf 'PRETTY_NAME="x"; : > %s/ran\n' "$work" > os-release|mv os-release.kept os-release|0|-
os-release Debian's link into usr/lib|mv os-release ../usr/lib; ln -s ../usr/lib/os-release os-release|rm os-release; mv ../usr/lib/os-release .|0| s: Stand-in Debian
os-release one long line|cp os-release os-release.kept; printf 'PRETTY_NAME=%10000s' x > os-release|mv os-release.kept os-release|0|-
test.sh with no summary|: > stand-in-no-summary|rm stand-in-no-summary|3|test.sh exit 3
os-release a FIFO|mv os-release os-release.kept; mkfifo os-release|rm os-release; mv os-release.kept os-release|0|-
passwd a FIFO|mv passwd passwd.kept; mkfifo passwd|rm passwd; mv passwd.kept passwd|2|the kept system has no user
passwd a link|mv passwd passwd.kept; ln -s "$work/elsewhere/passwd" passwd|rm passwd; mv passwd.kept passwd|2|the kept system has no user
passwd through a linked etc|cd ..; mv etc etc.kept; ln -s etc.kept etc|cd ..; rm etc; mv etc.kept etc|2|the kept system has no user
setup.sh failing, its end shown|mv stand-in-installed stand-in-installed.kept|mv stand-in-installed.kept stand-in-installed|1|run as root: bash scripts/root.sh
home/user a link|mv ../home/user ../home/user.kept; ln -s "$work/elsewhere" ../home/user|rm ../home/user; mv ../home/user.kept ../home/user|2|home/user of the kept system is no folder
CASES
finish "links, open and others' folders refused, DIR closed before unpacking, the sandbox kept off the terminal and the host's files"
