#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: each step is skipped when it is already done.
set -euo pipefail

need_root() { if [ "$(id -u)" -ne 0 ]; then echo "run as root (or with sudo)" >&2; exit 1; fi; }
need_root
export DEBIAN_FRONTEND=noninteractive

# i386 for 32-bit Wine.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  updated=0
fi

# bookworm-backports for qemu-user 10; reuse the URI of the existing Debian source.
bp=/etc/apt/sources.list.d/backports.sources
if [ ! -f "$bp" ]; then
  uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    u=$(awk '/^URIs:/ {for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) {print $i; exit}}' "$f")
    if [ -n "$u" ]; then uri=$u; break; fi
  done
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ {print $2; exit}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "no Debian source found to reuse for backports" >&2; exit 1; }
  signed=/usr/share/keyrings/debian-archive-keyring.gpg
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' "$uri" "$signed" > "$bp"
fi

pkgs=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
      binutils-mingw-w64-x86-64 wine wine64 wine32:i386 locales doctest-dev)
# The real-display tests: a headless X server, xrandr and xdotool to look at
# it, and the X client libraries Wine's X11 driver loads at run time, for both
# lanes (without them 32-bit Wine cannot change the mode).
pkgs+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xdotool)
for lib in libxrandr2 libxi6 libxfixes3 libxcursor1 libxinerama1 libxrender1 libxcomposite1 libxxf86vm1; do
  pkgs+=("$lib:amd64" "$lib:i386")
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
qemu_ok=0
if dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null | grep -qE '^1:(9|[1-9][0-9])'; then qemu_ok=1; fi
if [ ${#missing[@]} -gt 0 ] || [ $qemu_ok -eq 0 ]; then
  apt-get update -q
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing[@]}"
  [ $qemu_ok -eq 1 ] || apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user-static
fi

# Japanese locale: Wine takes code page 932 from it.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8 || true
fi
echo "dependencies installed"
