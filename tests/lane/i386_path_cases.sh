#!/usr/bin/env bash
# How the i686 lane chooses to run i386 programs, with stand-ins for what it
# probes: the probe program run directly (natively or through a machine-wide
# binfmt_misc entry), unshare (a private namespace, refused before Linux 6.7)
# and the machine's binfmt_misc folder; and the lanes' runner beside it,
# asked the way (`path`) where none works, fails with the chooser's reasons
# and answers nothing. Collects every failure.
#   i386_path_cases.sh I386_PATH_SH
source "$(dirname "$0")/case.sh"
chooser=$1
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
# The runner in a tree of its own, whose chooser finds no way.
mkdir "$work/cmake"
cp "$(dirname "$chooser")/wine-lane.sh" "$work/cmake/wine-lane.sh"
cat > "$work/cmake/i386-path.sh" <<'SH'
#!/bin/sh
echo "The i686 lane cannot run 32-bit programs on this machine." >&2
exit 1
SH
chmod +x "$work/cmake/i386-path.sh"
status=0
bash "$work/cmake/wine-lane.sh" i686 "$work/prefix" path > "$work/out" 2> "$work/err" || status=$?
[ $status -eq 1 ] && [ ! -s "$work/out" ] && grep -q "cannot run 32-bit programs" "$work/err" ||
  fail "wine-lane.sh path, no way found: exit $status, answered '$(cat "$work/out")', said '$(cat "$work/err")'"
finish "every case"
