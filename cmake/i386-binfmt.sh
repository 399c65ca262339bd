#!/usr/bin/env bash
# Inside a private user and mount namespace: route i386 programs to qemu-i386
# through a binfmt_misc instance of this namespace alone, then run the command.
set -euo pipefail
conf=/usr/share/qemu/binfmt.d/qemu-i386.conf
[ -r "$conf" ] || { echo "qemu-user is not installed: no $conf (scripts/install-deps.sh installs it)" >&2; exit 1; }
mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
magic=$(cut -d: -f5 "$conf")
mask=$(cut -d: -f6 "$conf")
printf ':qemu-i386:M::%s:%s:/usr/libexec/qemu-binfmt/i386-binfmt-P:FP\n' "$magic" "$mask" \
  > /proc/sys/fs/binfmt_misc/register
exec "$@"
