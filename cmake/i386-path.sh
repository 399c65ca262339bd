#!/usr/bin/env bash
# How this machine runs i386 programs (32-bit Wine), in order of preference:
#   native      the kernel runs them itself (an x86-64 kernel with 32-bit support);
#   namespace   qemu-i386 registered with binfmt_misc in a private user and mount
#               namespace (Linux 6.7 or later), leaving the machine's setting alone;
#   machine     the machine's own binfmt_misc entry for qemu-i386.
#   i386-path.sh PROBE     prints the first that runs PROBE (a static i386
#                          program that exits 0), or says why none does (exit 1).
# I386_BINFMT_DIR names the machine's binfmt_misc folder (/proc/sys/fs/binfmt_misc).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=${1:-}
[ -n "$probe" ] || { echo "usage: i386-path.sh PROBE" >&2; exit 2; }
binfmt=${I386_BINFMT_DIR:-/proc/sys/fs/binfmt_misc}
[ -x "$probe" ] || { echo "i386 probe $probe is missing" >&2; exit 1; }

# An enabled machine-wide entry for i386 programs. The kernel consults
# binfmt_misc before its own loader, so with one, a program run directly
# goes through it even on a machine that could run it natively.
machine_entry() {
  for e in "$binfmt"/*i386* "$binfmt"/*i486* "$binfmt"/*i686*; do
    [ -f "$e" ] && [ "$(head -n 1 "$e" 2>/dev/null)" = enabled ] && { echo "$e"; return 0; }
  done
  return 1
}

direct=$("$probe" 2>&1) && direct_ok=1 || direct_ok=0
entry=$(machine_entry) || entry=
if [ $direct_ok -eq 1 ] && [ -z "$entry" ]; then echo native; exit 0; fi
if [ $direct_ok -eq 0 ]; then
  why_native="the kernel does not run them: ${direct:-exit code not 0}"
else
  why_native="not used: $entry takes i386 programs first"
fi

if ns=$(unshare --user --map-root-user --mount "$here/i386-binfmt.sh" "$probe" 2>&1); then
  echo namespace; exit 0
fi
why_ns="${ns:-exit code not 0} (this needs qemu-user, Linux 6.7 or later and unprivileged user namespaces)"

if [ -n "$entry" ] && [ $direct_ok -eq 1 ]; then echo machine; exit 0; fi
why_machine="no enabled qemu-i386 entry in $binfmt"
[ -z "$entry" ] || why_machine="$entry did not run the probe: $direct"

cat >&2 <<MSG
The i686 lane cannot run 32-bit programs on this machine. It tries, in order:
  1. native 32-bit execution: $why_native
  2. qemu-i386 in a private binfmt_misc namespace: $why_ns
  3. the machine's own qemu-i386 binfmt_misc entry: $why_machine
MSG
exit 1
