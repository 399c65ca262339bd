#!/usr/bin/env bash
# A fault test killed as CTest ends one at its timeout (SIGKILL to the test's
# process, no trap runs) leaves nothing running: not the FUSE disc, not the
# Wine server it started. A copy of fault_volumes.sh with a stand-in for the
# lane whose "server" outlives the command, in a session of its own, as
# wineserver does, and whose program never ends.
#   faults_killed_case.sh FAULT_VOLUMES_SH PYTHON
set -euo pipefail
script=$1 python=$2
work=$(mktemp -d) || exit 1
pid=
trap '[ -z "$pid" ] || kill -KILL $pid 2>/dev/null || true; rm -rf "$work"' EXIT
tests=$(dirname "$script")
mkdir -p "$work/tree/tests" "$work/tree/cmake" "$work/tree/scripts" "$work/prefix/drive_c/windows" \
  "$work/prefix/dosdevices"
cp "$script" "$tests/scratched_disc.py" "$work/tree/tests/"
cp "$tests/../scripts/lib.sh" "$work/tree/scripts/"
cp "$(command -v sleep)" "$work/waiter"
cat > "$work/tree/cmake/wine-lane.sh" <<SH
#!/usr/bin/env bash
case "\$3" in
  start) setsid "$work/waiter" 600 </dev/null >/dev/null 2>&1 & ;;
  run) : > "$work/running"; exec "$work/waiter" 600 ;;
esac
SH
chmod +x "$work/tree/cmake/wine-lane.sh"

# The processes whose command line names this case's folder.
left() {
  for p in /proc/[0-9]*; do
    line=$( { tr '\0' ' ' < "$p/cmdline"; } 2>/dev/null) || continue  # gone since
    case "$line" in *"$work/"*) echo "  ${p#/proc/} $line" ;; esac
  done
}

bash "$work/tree/tests/fault_volumes.sh" run "$python" x64 "$work/prefix" "$work/faults" program > "$work/out" 2>&1 &
pid=$!
n=0
while [ ! -f "$work/running" ] && kill -0 $pid 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
[ -f "$work/running" ] || { echo "FAIL: the fault test did not get to run its program: $(cat "$work/out")"; exit 1; }
[ -n "$(left)" ] || { echo "FAIL: no process of the fault test found"; exit 1; }
kill -KILL $pid || { echo "FAIL: the fault test ended before it was killed: $(cat "$work/out")"; exit 1; }
wait $pid 2>/dev/null || true  # killed: 137
pid=
n=0
while [ -n "$(left)" ] && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
still=$(left)
if [ -n "$still" ]; then
  echo "FAIL: killed, the fault test left these running:"
  echo "$still"
  # What this case started goes, the disc's mount with its namespace.
  for p in $(echo "$still" | awk '{ print $1 }'); do kill -KILL "$p" 2>/dev/null || true; done
  exit 1
fi
echo "ok: a killed fault test left nothing running"
