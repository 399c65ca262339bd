#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: it first works out what is missing, needs root only when
# something is, and prints one line for each change it makes to the system's
# package setup.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

pkgs=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
      binutils-mingw-w64-x86-64 wine wine64 wine32:i386 locales doctest-dev)
# The real-display tests: a headless X server, xrandr and xdotool to look at
# it, and the X client libraries Wine's X11 driver loads at run time, for both
# lanes (without them 32-bit Wine cannot change the mode).
pkgs+=(xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xdotool)
for lib in libxrandr2 libxi6 libxfixes3 libxcursor1 libxinerama1 libxrender1 libxcomposite1 libxxf86vm1; do
  pkgs+=("$lib:amd64" "$lib:i386")
done
# Fault tests: a FUSE file system that fails reads like a scratched disc.
# Shipped-file checks read the PE structure; coverage reports for the reader.
pkgs+=(fuse3 python3-fusepy python3-pefile gcovr)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# 32-bit Wine runs under qemu-user; 9 or later runs it, Debian 12 itself has 7.
qemu_version_ok() { grep -qE '^1:(9|[1-9][0-9])'; }  # a package version on standard input
qemu_new_enough() { dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null | qemu_version_ok; }
has_i386() { dpkg --print-foreign-architectures | grep -qx i386; }
has_locale() { locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; }

missing=()
for p in "${pkgs[@]}"; do installed "$p" || missing+=("$p"); done
need_qemu=0; qemu_new_enough || need_qemu=1
need_i386=0; has_i386 || need_i386=1
need_locale=0; has_locale || need_locale=1

if [ ${#missing[@]} -eq 0 ] && [ $need_qemu -eq 0 ] && [ $need_i386 -eq 0 ] && [ $need_locale -eq 0 ]; then
  echo "dependencies installed"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing: ${missing[*]}$([ $need_qemu -eq 1 ] && echo ' qemu-user-static (9 or later)')$([ $need_locale -eq 1 ] && echo ' ja_JP.UTF-8 locale')" >&2
  if command -v sudo >/dev/null 2>&1; then exec sudo bash "$0" "$@"; fi
  echo "installing them needs root: run this script as root" >&2
  exit 1
fi

if [ $need_i386 -eq 1 ]; then
  dpkg --add-architecture i386
  echo "added the i386 architecture to dpkg (for 32-bit Wine)"
fi

# qemu-user 9 or later comes from bookworm-backports; its source reuses the
# URI of the existing Debian source, and is written only when needed.
suite=""
if [ $need_qemu -eq 1 ]; then
  candidate=$(apt-cache policy qemu-user-static 2>/dev/null | awk '/Candidate:/ {print $2}')
  if ! printf '%s\n' "$candidate" | qemu_version_ok; then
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
      printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' \
        "$uri" /usr/share/keyrings/debian-archive-keyring.gpg > "$bp"
      echo "added the bookworm-backports source $bp (for qemu-user 9 or later)"
    fi
    suite=bookworm-backports
  fi
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_qemu -eq 1 ]; then
  apt-get update -q
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing[@]}"
  [ $need_qemu -eq 0 ] || apt-get install -y -q --no-install-recommends ${suite:+-t "$suite"} qemu-user-static
fi

# Japanese locale: Wine takes code page 932 from it.
if [ $need_locale -eq 1 ]; then
  localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8 || true
  echo "generated the ja_JP.UTF-8 locale (Wine's code page 932)"
fi
echo "dependencies installed"
