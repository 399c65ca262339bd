#!/usr/bin/env bash
# Runs a test program where real faults can happen: the prefix's Windows
# folder on a small volume of its own, a second small volume, and the title's
# disc on drive Q: as a read-only FUSE file system whose reads of one chosen
# file can fail like a scratch. The mounts live in a private user and mount
# namespace (no root needed), and Wine opens files in its wineserver, so the
# test starts a wineserver of its own inside it, on a copy of the lane's prefix.
#   fault_volumes.sh prepare LANE_PREFIX PREFIX       copy the lane's prefix once
#   fault_volumes.sh run PYTHON LANE PREFIX WORK PROGRAM...  run PROGRAM with the faults
# (PYTHON runs the FUSE disc: it needs Debian's fusepy)
# The program finds them through these variables (Unix paths):
#   INSTALL_DISC     the disc's mount point, mapped to Q:
#   DISC_FILES       the folder the disc shows; the program lays the disc out here
#   SCRATCH_CONTROL  "RELATIVE/PATH BYTES": reads of that file fail after BYTES;
#                    missing or empty: a clean disc
#   COPY_VOLUME      a volume of 256 KiB
# The Windows folder lies on a volume of 4 MiB, its contents linked from the prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib.sh"
report_failures

case "${1:-}" in
  prepare)
    copy_lane_prefix "$2" "$3"
    exit 0 ;;
  run)
    shift
    # A PID namespace too: killed at CTest's timeout (SIGKILL, no trap runs),
    # this process takes the namespace's first process with it, and the
    # kernel then ends every other one, the FUSE disc and the Wine server
    # included, and with them the mounts.
    exec unshare --user --map-root-user --mount --pid --fork --kill-child --mount-proc bash "$0" inside "$@" ;;
  inside) shift ;;
  *) echo "usage: fault_volumes.sh prepare|run ..." >&2; exit 2 ;;
esac

# Inside the namespace: the mounts below are seen by this process and its
# children alone, and vanish with them.
python=$1 lane=$2 prefix=$3 work=$4
shift 4
lane() { wine_lane "$lane" "$prefix" "$@"; }

rm -rf "$work"
mkdir -p "$work/windows.disk" "$work/copy-volume" "$work/disc.files" "$work/disc"
windows=$prefix/drive_c/windows
mount --bind "$windows" "$work/windows.disk"
mount -t tmpfs -o size=4m tmpfs "$windows"
for entry in "$work/windows.disk"/*; do ln -s "$entry" "$windows/"; done
mount -t tmpfs -o size=256k tmpfs "$work/copy-volume"

"$python" "$here/scratched_disc.py" "$work/disc.files" "$work/disc" "$work/scratch" \
  2> "$work/disc.log" &
disc_pid=$!
stop() {
  lane stop || true
  umount "$work/disc" 2>/dev/null || true
  kill "$disc_pid" 2>/dev/null || true
  wait "$disc_pid" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 50); do
  mountpoint -q "$work/disc" && break
  kill -0 "$disc_pid" 2>/dev/null || { cat "$work/disc.log" >&2; exit 1; }
  sleep 0.1
done
mountpoint -q "$work/disc" || { echo "the FUSE disc did not mount" >&2; cat "$work/disc.log" >&2; exit 1; }

rm -f "$prefix/dosdevices/q:"
ln -s "$work/disc" "$prefix/dosdevices/q:"
lane start
INSTALL_DISC=$work/disc DISC_FILES=$work/disc.files SCRATCH_CONTROL=$work/scratch \
  COPY_VOLUME=$work/copy-volume lane run "$@"
