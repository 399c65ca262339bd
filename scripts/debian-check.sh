#!/usr/bin/env bash
# Tries the README's two commands on a fresh, minimal Debian system as a new
# user would, and prints CTest's summary:
#   scripts/debian-check.sh [--reuse] RELEASE [DIR]   (RELEASE: bookworm, trixie...)
# Makes a root of RELEASE with mmdebstrap (kept as DIR/RELEASE.tar for the next
# run), unpacks it afresh into DIR/root, clones this checkout's committed HEAD
# into the home of a new user (uid 1000) there, and inside it under bwrap:
#   1. `bash scripts/setup.sh` as the user: it stops and names the command to
#      run as root;
#   2. that command as root;
#   3. `bash scripts/setup.sh` and `bash scripts/test.sh` as the user, then
#      lists any process still running.
# bwrap, not chroot: the i686 lane makes a user namespace, which a chroot
# forbids. Needs root on this machine (mmdebstrap, the user's files); DIR
# defaults to $TMPDIR/debian-check-RELEASE. Logs: DIR/*.log. --reuse keeps
# the system an earlier run installed (DIR/root) and only clones the checkout
# afresh, skipping steps 1 and 2: for trying a change again.
set -euo pipefail
reuse=0
[ "${1:-}" != --reuse ] || { reuse=1; shift; }
release=${1:?usage: scripts/debian-check.sh [--reuse] RELEASE [DIR]}
case "$release" in *[!a-z]*) echo "debian-check: not a release name: $release" >&2; exit 2 ;; esac
src=$(cd "$(dirname "$0")/.." && pwd)
dir=${2:-${TMPDIR:-/tmp}/debian-check-$release}
[ "$(id -u)" -eq 0 ] || { echo "debian-check: run as root (it makes a Debian system with mmdebstrap)" >&2; exit 2; }
for tool in mmdebstrap bwrap setpriv git; do
  command -v "$tool" >/dev/null || { echo "debian-check: $tool is missing" >&2; exit 2; }
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
root=$dir/root
user=1000

# The processes of the system under test die with their bwrap (its own pid
# namespace); an interruption also ends the one running.
child=
trap '[ -z "$child" ] || kill "$child" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

log() { printf '%s %s\n' "$(date -u +%H:%M:%S)" "$*"; }
started=$(date +%s)

if [ $reuse -eq 1 ]; then
  [ -x "$root/usr/bin/wine" ] || { echo "debian-check: no installed system in $root to reuse" >&2; exit 2; }
  rm -rf "$root/home/user/widget"
elif [ ! -s "$dir/$release.tar" ]; then
  log "making a minimal $release system (log: $dir/mmdebstrap.log)"
  mmdebstrap --variant=apt --format=tar --include=ca-certificates,git "$release" "$dir/$release.tar.new" \
    > "$dir/mmdebstrap.log" 2>&1 || { tail -20 "$dir/mmdebstrap.log" >&2; exit 1; }
  mv "$dir/$release.tar.new" "$dir/$release.tar"
fi
if [ $reuse -eq 0 ]; then
  rm -rf "$root"
  mkdir "$root"
  tar -C "$root" -xf "$dir/$release.tar"
  echo "user:x:$user:$user:New user:/home/user:/bin/bash" >> "$root/etc/passwd"
  echo "user:x:$user:" >> "$root/etc/group"
fi
git clone -q --no-local "$src" "$root/home/user/widget"
chown -R "$user:$user" "$root/home/user"
made=$(date +%s)
log "system ready in $((made - started)) s: $(. "$root/etc/os-release" && echo "$PRETTY_NAME")"

# One command inside the system: as root, or as the new user in a login-like
# environment. Its own pid namespace, so that nothing it leaves outlives it.
inside() {
  local as=$1 logfile=$2; shift 2
  # FUSE as on the user's machine: the fault tests mount a disc with it.
  local args=(--bind "$root" / --dev /dev --dev-bind-try /dev/fuse /dev/fuse --proc /proc --perms 1777 --tmpfs /tmp
              --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent
              --clearenv --setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin
              --setenv LANG C.UTF-8)
  if [ "$as" = root ]; then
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
    tail -20 "$dir/1-setup.log" >&2
    exit 1
  fi
  sed -n '1,40p' "$dir/1-setup.log"

  log "2. as root: $root_cmd (log: $dir/2-root.log)"
  t=$(date +%s)
  inside root "$dir/2-root.log" bash -c "$root_cmd" || { tail -30 "$dir/2-root.log" >&2; exit 1; }
  grep -v '^\(Get\|Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|(Reading\)' "$dir/2-root.log" | tail -15
  log "installed in $(($(date +%s) - t)) s"

fi

log "3. setup.sh and test.sh as the user (logs: $dir/3-setup.log, $dir/4-test.log)"
t=$(date +%s)
setup_status=0
inside user "$dir/3-setup.log" bash scripts/setup.sh || setup_status=$?
log "setup.sh exit $setup_status in $(($(date +%s) - t)) s"
[ $setup_status -eq 0 ] || tail -30 "$dir/3-setup.log"
# The test command all the same: its figures tell more than setup's failure.
t=$(date +%s)
status=0
# The processes left once the test command has ended (Wine's and X's would show).
inside user "$dir/4-test.log" bash -c \
  'bash scripts/test.sh; s=$?; sleep 2
   echo "left running:"; for p in /proc/[0-9]*; do n=${p#/proc/}; [ "$n" -gt 1 ] && [ "$n" != $$ ] && read -r c < "$p/comm" && echo "  $n $c"; done
   exit $s' || status=$?
log "test.sh exit $status in $(($(date +%s) - t)) s"
grep -E '^[0-9]+% tests passed|^The following tests|^[[:space:]]+[0-9]+ - |^Total Test time' "$dir/4-test.log" || true
sed -n '/^left running:/,$p' "$dir/4-test.log"
log "$release: $(($(date +%s) - started)) s in all"
[ $status -ne 0 ] || status=$setup_status
exit $status
