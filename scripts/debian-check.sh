#!/usr/bin/env bash
# Tries the README's two commands on a fresh, minimal Debian system as a new
# user would, and prints CTest's summary:
#   scripts/debian-check.sh [--keep] [--reuse] RELEASE [DIR]   (RELEASE: bookworm, trixie...)
# Makes a root of RELEASE with mmdebstrap, unpacks it afresh into DIR/root,
# clones this checkout's committed HEAD into the home of a new user there, and
# inside it under bwrap:
#   1. `bash scripts/setup.sh` as the user: it stops and names the command to
#      run as root;
#   2. that command as root;
#   3. `bash scripts/setup.sh` and `bash scripts/test.sh` as the user, then
#      lists any process still running.
# bwrap, not chroot: the i686 lane makes a user namespace, which a chroot
# forbids. Needs root on this machine (mmdebstrap, the user's files).
# DIR, when given, must be root's and writable by no one else, on a path
# without symlinks whose folders no one else can change; it keeps the
# system as DIR/RELEASE.tar for the next run. Without it, a new folder from
# mktemp -d holds the logs (DIR/*.log). The unpacked root, with its setuid
# programs, is removed at the end; --keep keeps it for a later --reuse, which
# keeps the system that run installed and only clones the checkout afresh,
# skipping steps 1 and 2: for trying a change again.
set -euo pipefail
keep=0 reuse=0
while :; do
  case "${1:-}" in
    --keep) keep=1; shift ;;
    --reuse) reuse=1 keep=1; shift ;;
    *) break ;;
  esac
done
usage="usage: scripts/debian-check.sh [--keep] [--reuse] RELEASE [DIR]"
release=${1:?$usage}
case "$release" in *[!a-z]*) echo "debian-check: not a release name: $release" >&2; exit 2 ;; esac
src=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "debian-check: run as root (it makes a Debian system with mmdebstrap)" >&2; exit 2; }
for tool in mmdebstrap bwrap setpriv git getent; do
  command -v "$tool" >/dev/null || { echo "debian-check: $tool is missing" >&2; exit 2; }
done
[ $keep -eq 0 ] || [ -n "${2:-}" ] || { echo "debian-check: --keep and --reuse need a DIR" >&2; echo "$usage" >&2; exit 2; }

# Root unpacks and runs what lies in the folder: no one else may have put
# anything there, nor be able to rename any folder on its path.
#   trusted_folder FOLDER [LEAF]   (LEAF 0: a folder on the way to DIR, whose
#                                  sticky bit keeps others off root's entries)
trusted_folder() {
  local d=$1 leaf=${2:-1} owner mode
  while :; do
    owner=$(stat -c %u "$d") mode=$(stat -c %a "$d")
    [ "$owner" = 0 ] || { echo "$d belongs to uid $owner, not root"; return 1; }
    # Others' write permission is what counts (the sticky bit of /tmp keeps
    # their hands off root's entries, but not off the leaf's contents).
    if (( 8#$mode & 8#022 )) && { [ $leaf -eq 1 ] || ! (( 8#$mode & 8#1000 )); }; then
      echo "$d can be written by others (mode $mode)"; return 1
    fi
    # The system's user, who has no account here, must pass through to it.
    if [ $leaf -eq 0 ] && ! (( 8#$mode & 8#001 )); then
      echo "the system's user could not pass through $d (mode $mode)"; return 1
    fi
    [ "$d" != / ] || return 0
    d=$(dirname "$d") leaf=0
  done
}
if [ -n "${2:-}" ]; then
  # The path as given, without links: a link anywhere on it, in a folder
  # another user can write to, could be turned to any folder of root's
  # between this check and its use. The folders checked are the ones used.
  dir=$(realpath -s -m "$2")
  resolved=$(realpath -m "$2")
  [ "$resolved" = "$dir" ] || { echo "debian-check: refusing $2: a symlink on its path leads to $resolved" >&2; exit 2; }
  if [ ! -e "$dir" ]; then
    why=$(trusted_folder "$(dirname "$dir")" 0) || { echo "debian-check: refusing $dir: $why" >&2; exit 2; }
    mkdir -m 700 "$dir"
  fi
  why=$(trusted_folder "$dir") || { echo "debian-check: refusing $dir: $why" >&2; exit 2; }
  # Root re-modes DIR and empties DIR/root: only a folder that is new, empty
  # or marked by an earlier run, not one that holds anything else.
  if [ -f "$dir/.debian-check" ] && [ ! -L "$dir/.debian-check" ]; then :
  elif [ -z "$(ls -A "$dir")" ]; then : > "$dir/.debian-check"
  else echo "debian-check: refusing $dir: it holds files, and no earlier run made it (no $dir/.debian-check)" >&2; exit 2
  fi
  owned=1
else
  dir=$(mktemp -d -t "debian-check-$release.XXXXXX")
  owned=0
fi
root=$dir/root

# The new user's uid is one no account on this machine has: a user of this
# machine with that uid could reach into the system's processes, and through
# them into its files, which root then runs install-deps.sh from. Nor one in
# a user's subordinate ranges (/etc/subuid, /etc/subgid): newuidmap lets that
# user's namespaces act as it.
subordinate() {
  local f
  for f in /etc/subuid /etc/subgid; do
    [ ! -f "$f" ] || awk -F: -v n="$1" '$2 ~ /^[0-9]+$/ && $3 ~ /^[0-9]+$/ && n >= $2 + 0 && n < $2 + $3 { found = 1 }
                                       END { exit !found }' "$f" && return 0
  done
  return 1
}
free_uid() {
  local u
  for ((u = 50000; u < 60000; u++)); do
    if ! getent passwd "$u" >/dev/null && ! getent group "$u" >/dev/null && ! subordinate "$u" &&
       [ -z "$(ps -o pid= -u "$u")" ]; then
      echo "$u"; return 0
    fi
  done
  return 1
}

# The processes of the system under test die with their bwrap (its own pid
# namespace); an interruption also ends the one running. The root goes at the
# end (unless kept), and so does a folder of our own but for its logs.
child=
clean_up() {
  [ -z "$child" ] || kill "$child" 2>/dev/null || true
  [ -z "$child" ] || wait "$child" 2>/dev/null || true
  [ $keep -eq 1 ] || rm -rf "$root"
  [ $owned -eq 1 ] || rm -f "$dir/$release.tar" "$dir/$release.tar.new"
  echo "debian-check: logs in $dir"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# What the sandbox wrote, as shown on root's terminal: without control
# characters (but tab and newline), with which it could retitle or clear the
# terminal or have it answer a query into root's input; C1 ones included, as
# UTF-8 writes them.
shown() { LC_ALL=C tr -d '\000-\010\013-\037\177' | LC_ALL=C sed $'s/\xc2[\x80-\x9f]//g'; }
log() { printf '%s %s\n' "$(date -u +%H:%M:%S)" "$*" | shown; }
# A file below the root read only when it is a regular one, reached through
# no link: the kept system's root may have made it or a folder on its way a
# link out of the root, or made it a FIFO that would hold the check.
#   regular PATH   (PATH relative to the root)
regular() { [ -f "$root/$1" ] && [ "$(realpath "$root/$1")" = "$(realpath "$root")/$1" ]; }
started=$(date +%s)

# A whole system with setuid programs is to lie in the folder: from before it
# is unpacked, only root and the system's user, whose group no one here has,
# may pass through it.
close_folder() {
  chown "root:$user" "$dir"
  chmod 710 "$dir"
}

if [ $reuse -eq 1 ]; then
  [ -x "$root/usr/bin/wine" ] || { echo "debian-check: no installed system in $root to reuse" >&2; exit 2; }
  # The kept system's root could have made its folders links to this
  # machine's: root removes and writes in the user's home below.
  for d in "$root/home" "$root/home/user"; do
    [ -d "$d" ] && [ ! -L "$d" ] || { echo "debian-check: $d of the kept system is no folder: not reused" >&2; exit 2; }
  done
  user=
  ! regular etc/passwd || user=$(awk -F: '$1 == "user" { print $3 }' "$root/etc/passwd")
  [[ "$user" =~ ^[0-9]+$ ]] || { echo "debian-check: the kept system has no user" >&2; exit 2; }
  ! getent passwd "$user" >/dev/null || { echo "debian-check: uid $user of the kept system now has an account here" >&2; exit 2; }
  close_folder
  rm -rf "$root/home/user/widget"
else
  if [ ! -s "$dir/$release.tar" ]; then
    log "making a minimal $release system (log: $dir/mmdebstrap.log)"
    mmdebstrap --variant=apt --format=tar --include=ca-certificates,git "$release" "$dir/$release.tar.new" \
      > "$dir/mmdebstrap.log" 2>&1 || { tail -20 "$dir/mmdebstrap.log" | shown >&2; exit 1; }
    mv "$dir/$release.tar.new" "$dir/$release.tar"
  fi
  user=$(free_uid) || { echo "debian-check: no free uid from 50000 to 59999 for the system's user" >&2; exit 2; }
  close_folder
  rm -rf "$root"
  mkdir "$root"
  tar -C "$root" -xf "$dir/$release.tar"
  echo "user:x:$user:$user:New user:/home/user:/bin/bash" >> "$root/etc/passwd"
  echo "user:x:$user:" >> "$root/etc/group"
fi
git clone -q --no-local "$src" "$root/home/user/widget"
chown -R "$user:$user" "$root/home/user"
made=$(date +%s)
# Read as text: the system's root may have written the file (an earlier run's
# root step, with --reuse), and root here runs nothing it wrote. Debian's
# etc/os-release is a link to usr/lib/os-release.
name=
for f in etc/os-release usr/lib/os-release; do
  if regular $f; then name=$(head -c 4096 "$root/$f" | sed -n 's/^PRETTY_NAME=//p') || true; break; fi
done
name=${name%%$'\n'*}
name=${name#[\"\']} name=${name%[\"\']}
log "system ready in $((made - started)) s: $name"

# One command inside the system: as root, or as the new user in a login-like
# environment. Its own pid namespace, so that nothing it leaves outlives it.
inside() {
  local as=$1 logfile=$2; shift 2
  # FUSE as on the user's machine: the fault tests mount a disc with it.
  # Its own IPC and host name; the network is the host's (apt downloads).
  # Its own session: a program inside could otherwise type into the caller's
  # terminal (TIOCSTI), where root's shell would read it after the check.
  local args=(--bind "$root" / --dev /dev --dev-bind-try /dev/fuse /dev/fuse --proc /proc
              --perms 1777 --tmpfs /tmp --ro-bind /etc/resolv.conf /etc/resolv.conf
              --unshare-pid --unshare-ipc --unshare-uts --hostname "debian-$release" --die-with-parent
              --new-session
              --clearenv --setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
              --setenv LANG C.UTF-8)
  if [ "$as" = root ]; then
    # Root of the system only: what dpkg, apt and the maintainer scripts need
    # for files, users and apt's own unprivileged downloads, not mounts,
    # devices, modules or raw access. Not DAC_READ_SEARCH either: with it,
    # open_by_handle_at opens any file of the file system DIR lies on, the
    # host's own; DAC_OVERRIDE lets dpkg read and write within the root.
    # /proc/sys read-only: it could otherwise set the host's sysctls. Only
    # here: over the user's /proc, the bind would make the kernel refuse the
    # fresh /proc that the fault tests' own PID namespace mounts, and the
    # user can write no sysctl anyway.
    args+=(--ro-bind /proc/sys /proc/sys --cap-drop ALL)
    for cap in CHOWN DAC_OVERRIDE FOWNER FSETID KILL SETGID SETUID SETFCAP; do
      args+=(--cap-add "CAP_$cap")
    done
    args+=(--setenv HOME /root --chdir /home/user/widget)
    bwrap "${args[@]}" "$@" > "$logfile" 2>&1 &
  else
    args+=(--setenv HOME /home/user --setenv USER user --setenv LOGNAME user --chdir /home/user/widget)
    setpriv --reuid=$user --regid=$user --clear-groups -- bwrap "${args[@]}" "$@" > "$logfile" 2>&1 &
  fi
  child=$!
  local status=0
  wait "$child" || status=$?
  child=
  return $status
}

if [ $reuse -eq 0 ]; then
  log "1. setup.sh as the user, before anything is installed (log: $dir/1-setup.log)"
  status=0
  inside user "$dir/1-setup.log" bash scripts/setup.sh || status=$?
  root_cmd=$(sed -n 's/^run as root: *//p' "$dir/1-setup.log" | head -1)
  if [ $status -eq 0 ] || [ -z "$root_cmd" ]; then
    echo "debian-check: setup.sh did not stop to name a command to run as root (exit $status):" >&2
    tail -20 "$dir/1-setup.log" | shown >&2
    exit 1
  fi
  sed -n '1,40p' "$dir/1-setup.log" | shown

  log "2. as root: $root_cmd (log: $dir/2-root.log)"
  t=$(date +%s)
  inside root "$dir/2-root.log" bash -c "$root_cmd" || { tail -30 "$dir/2-root.log" | shown >&2; exit 1; }
  grep -v '^\(Get\|Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|(Reading\)' "$dir/2-root.log" | tail -15 | shown
  log "installed in $(($(date +%s) - t)) s"

fi

log "3. setup.sh and test.sh as the user (logs: $dir/3-setup.log, $dir/4-test.log)"
t=$(date +%s)
setup_status=0
inside user "$dir/3-setup.log" bash scripts/setup.sh || setup_status=$?
log "setup.sh exit $setup_status in $(($(date +%s) - t)) s"
[ $setup_status -eq 0 ] || tail -30 "$dir/3-setup.log" | shown
# The test command all the same: its figures tell more than setup's failure.
t=$(date +%s)
status=0
# The processes left once the test command has ended (Wine's and X's would show).
inside user "$dir/4-test.log" bash -c \
  'bash scripts/test.sh; s=$?; sleep 2
   echo "left running:"; for p in /proc/[0-9]*; do n=${p#/proc/}; [ "$n" -gt 1 ] && [ "$n" != $$ ] && read -r c < "$p/comm" && echo "  $n $c"; done
   exit $s' || status=$?
log "test.sh exit $status in $(($(date +%s) - t)) s"
grep -E '^[0-9]+% tests passed|^The following tests|^[[:space:]]+[0-9]+ - |^Total Test time' "$dir/4-test.log" | shown || true
sed -n '/^left running:/,$p' "$dir/4-test.log" | shown
log "$release: $(($(date +%s) - started)) s in all"
[ $status -ne 0 ] || status=$setup_status
exit $status
