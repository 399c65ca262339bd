#!/usr/bin/env bash
# How the i686 lane chooses to run i386 programs, with stand-ins for what it
# probes: the probe program run directly (natively or through a machine-wide
# binfmt_misc entry), unshare (a private namespace, refused before Linux 6.7)
# and the machine's binfmt_misc folder. Collects every failure.
#   i386_path_cases.sh I386_PATH_SH
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
chooser=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/binfmt"

# The probe answers as the machine would: inside the namespace through qemu,
# directly as $DIRECT says.
cat > "$work/probe" <<'SH'
#!/bin/sh
[ -z "${IN_NAMESPACE:-}" ] || exit 0
[ "$DIRECT" = runs ] && exit 0
echo "probe: Exec format error" >&2; exit 126
SH
# unshare runs the command after the namespace's binfmt setup, or is refused.
cat > "$work/bin/unshare" <<'SH'
#!/bin/sh
if [ "$NAMESPACE" = refused ]; then echo "unshare: mount: binfmt_misc: permission denied" >&2; exit 1; fi
while [ $# -gt 0 ]; do case "$1" in *i386-binfmt.sh) shift; break ;; esac; shift; done
IN_NAMESPACE=1 exec "$@"
SH
chmod +x "$work/probe" "$work/bin/unshare"

# name | probe run directly | namespace | machine-wide entry | answer ("-" none)
while IFS='|' read -r name direct namespace entry want; do
  rm -f "$work/binfmt/qemu-i386"
  [ "$entry" = none ] || printf '%s\ninterpreter /usr/libexec/qemu-binfmt/i386-binfmt-P\n' "$entry" > "$work/binfmt/qemu-i386"
  got=$(DIRECT=$direct NAMESPACE=$namespace PATH="$work/bin:$PATH" I386_BINFMT_DIR="$work/binfmt" \
        bash "$chooser" "$work/probe" 2>"$work/err") || got=-
  if [ "$got" != "$want" ]; then
    fail "$name: chose '$got', expected '$want'"; cat "$work/err"
  elif [ "$want" = - ]; then
    # One message that names all three ways and why each failed.
    for line in "1. native 32-bit execution: the kernel does not run them: .*Exec format error" \
                "2. qemu-i386 in a private binfmt_misc namespace: unshare: mount: binfmt_misc: permission denied" \
                "3. the machine's own qemu-i386 binfmt_misc entry: "; do
      grep -q "$line" "$work/err" || { fail "$name: the message lacks '$line':"; cat "$work/err"; }
    done
  fi
done <<'CASES'
native|runs|works|none|native
native, beside a disabled entry|runs|works|disabled|native
namespace without native support|fails|works|none|namespace
namespace before a machine-wide entry|runs|works|enabled|namespace
machine-wide entry before Linux 6.7|runs|refused|enabled|machine
nothing runs the probe|fails|refused|none|-
a machine-wide entry that fails|fails|refused|enabled|-
only a disabled entry|fails|refused|disabled|-
CASES
finish "every case"
