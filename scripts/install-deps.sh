#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: it first works out what is missing and, when something
# is, prints the whole plan (architecture, source, packages, locale) before it
# asks for root. Each change to the system's package setup gets a line.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cmake_dir=$(cd "$(dirname "$0")/../cmake" && pwd)

pkgs=(cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
      binutils-mingw-w64-x86-64 wine wine64 wine32:i386 locales doctest-dev)
# The real-display tests: a headless X server (xauth writes its cookie), xrandr and xdotool to look at
# it, and the X client libraries Wine's X11 driver loads at run time, for both
# lanes (without them 32-bit Wine cannot change the mode).
pkgs+=(xserver-xorg-core xserver-xorg-video-dummy xauth x11-xserver-utils xdotool)
for lib in libxrandr2 libxi6 libxfixes3 libxcursor1 libxinerama1 libxrender1 libxcomposite1 libxxf86vm1; do
  pkgs+=("$lib:amd64" "$lib:i386")
done
# The same tests on a Wayland desktop: GNOME's compositor run headless, its
# Xwayland, and a session bus of its own (dbus-run-session is in dbus-bin).
pkgs+=(mutter xwayland dbus-daemon dbus-bin)
# Wine's own Wayland driver on it (Wine 10; the libraries it loads, both
# lanes), and the compositor read and given a pointer over its session bus
# as a remote desktop does (cmake/mutter-remote.py, Debian's python3 and GLib).
for lib in libwayland-client0 libxkbcommon0; do
  pkgs+=("$lib:amd64" "$lib:i386")
done
pkgs+=(python3-gi gir1.2-glib-2.0)
# The demo's screenshots: xwd, then netpbm's converters to PNG; xlogo, an X
# window under the remote pointer (tests/lane/mutter_remote_cases.sh).
pkgs+=(x11-apps netpbm)
# Fault tests: a FUSE file system that fails reads like a scratched disc.
# Shipped-file checks read the PE structure; coverage reports for the reader.
pkgs+=(fuse3 python3-fusepy python3-pefile gcovr)
# The debian-check cases run a stand-in system in its sandbox (as root only).
pkgs+=(bubblewrap)
# Every shell script of the tree goes through shellcheck (x64.lane.shellcheck).
pkgs+=(shellcheck)

# 32-bit Wine runs under qemu-user 9 or later where the machine cannot run
# i386 code itself (cmake/i386-path.sh tells). Only qemu-user: its recommended qemu-user-binfmt (pulled in
# by qemu-user-static too) would register every qemu target machine-wide at
# boot; the i686 lane registers qemu-i386 in a namespace of its own instead.
qemu='qemu-user'
qemu_version_ok() { [[ "$1" =~ ^1:(9|[1-9][0-9])[.] ]]; }
installed() { [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]; }
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
candidate() { local pkg=$1; shift; apt-cache "$@" policy "$pkg" 2>/dev/null | awk '/Candidate:/ {print $2; exit}'; }
has_i386() { [[ " $(dpkg --print-foreign-architectures | tr '\n' ' ') " == *" i386 "* ]]; }
# Wine takes code page 932 from the ja_JP.UTF-8 locale; listed in
# /etc/locale.gen, so that an upgrade of the locales package builds it again.
locale_line='ja_JP.UTF-8 UTF-8'
has_locale() {
  local all
  all=$(locale -a 2>/dev/null) || return 1
  grep -qix 'ja_JP.utf8' <<<"$all" && grep -qx "$locale_line" /etc/locale.gen 2>/dev/null
}

# shellcheck disable=SC1091
. /etc/os-release
codename=${VERSION_CODENAME:-}
[ -n "$codename" ] || { echo "install-deps: /etc/os-release names no release (VERSION_CODENAME)" >&2; exit 1; }

# A machine that runs i386 programs itself, or through its own binfmt_misc
# entry, needs no qemu-user of ours.
# The lanes' runner tells, with its probe in a private folder of its own;
# the prefix it is given is never made.
i386_path() { bash "$cmake_dir/wine-lane.sh" i686 /nonexistent/prefix path 2>/dev/null || true; }
# What is missing; with nothing, it says so and ends.
survey() {
  missing=()
  for p in "${pkgs[@]}"; do installed "$p" || missing+=("$p"); done
  need_qemu=0
  case "$(i386_path)" in
    native|machine) ;;
    *) qemu_version_ok "$(installed_version $qemu)" || need_qemu=1 ;;
  esac
  need_i386=0; has_i386 || need_i386=1
  need_locale=0; has_locale || need_locale=1
  if [ ${#missing[@]} -eq 0 ] && [ $need_qemu -eq 0 ] && [ $need_i386 -eq 0 ] && [ $need_locale -eq 0 ]; then
    echo "dependencies installed"
    exit 0
  fi
}
survey

# Where qemu-user 9 comes from: the release itself, or its backports (Debian 12
# has 7.2). Known for sure only once the package lists are current.
backports=$codename-backports
qemu_source() {
  if qemu_version_ok "$(candidate $qemu)"; then echo "$codename"; else echo "$backports"; fi
}

echo "The build and the tests need these changes to this $PRETTY_NAME system:"
[ $need_i386 -eq 0 ] || echo "  architecture: add i386 to dpkg (for 32-bit Wine)"
if [ $need_qemu -eq 1 ]; then
  if [ -z "$(candidate $qemu)" ]; then known="no package lists yet"; else known="as the lists stand: $(qemu_source)"; fi
  echo "  source: Debian's $backports for $qemu 9 or later, unless $codename itself has it" \
       "(decided after apt-get update; $known)"
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_qemu -eq 1 ]; then
  echo "  packages: ${missing[*]}$([ $need_qemu -eq 0 ] || echo " $qemu (9 or later)")"
fi
[ $need_locale -eq 0 ] || echo "  locale: $locale_line in /etc/locale.gen, built by locale-gen (Wine's code page 932)"

if [ "$(id -u)" -ne 0 ]; then
  echo "That needs root. The command to run as root:"
  printf 'run as root: bash %q\n' "$self"
  if command -v sudo >/dev/null 2>&1; then
    echo "(asking sudo for it now)"
    exec sudo bash "$self"
  fi
  exit 1
fi

die() { echo "install-deps: $*" >&2; exit 1; }

# One run at a time: two at once could remove each other's source. The lock
# is on a folder only root can change, so no one else can plant it.
exec 9< /etc/apt/sources.list.d
flock -n 9 || { echo "waiting for another run of install-deps.sh to end"; flock 9; }
# What another run did before the lock was ours is not done again (nor,
# interrupted, taken back as if it were this run's).
survey

# A list that could not be fetched fails the update (apt 2.6 and later; an
# older apt ignores the option), rather than leaving old or no lists behind.
update() { apt-get update -q -o APT::Update::Error-Mode=any; }

# A change to the package setup stands once an update has fetched its lists;
# until then, an interruption takes it back, as a failed update does.
pending=
undo_pending() {
  case "$pending" in
    i386) dpkg --remove-architecture i386 && echo "install-deps: interrupted: removed the i386 architecture again" >&2 ;;
    ?*) rm -f "$pending" && echo "install-deps: interrupted: removed $pending again" >&2 ;;
  esac
  pending=
}
trap 'trap "" INT TERM HUP; undo_pending; exit 130' INT TERM HUP

# Nothing changes before one update has fetched every list.
if [ ${#missing[@]} -gt 0 ] || [ $need_qemu -eq 1 ] || [ $need_i386 -eq 1 ]; then
  update || die "apt-get update could not fetch every package list (offline?): nothing was changed"
fi
if [ $need_i386 -eq 1 ]; then
  pending=i386
  dpkg --add-architecture i386
  if ! update; then
    dpkg --remove-architecture i386
    pending=
    die "apt-get update could not fetch the i386 package lists: removed the i386 architecture again"
  fi
  pending=
  echo "added the i386 architecture to dpkg (for 32-bit Wine)"
fi

suite=""
if [ $need_qemu -eq 1 ] && [ "$(qemu_source)" = "$backports" ]; then
  suite=$backports
  # Already a source of it: nothing to write.
  if [ -z "$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian Backports' "Codename: $backports")" ]; then
    # The archive's URI from a source that carries this very release, as its
    # signed Release file says (a vendor's archive laid out alike does not).
    uris=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' "Codename: $codename")
    uri=${uris%%$'\n'*}
    [ -n "$uri" ] || die "no source of the Debian archive carries $codename: add one to /etc/apt/sources.list.d and run this again"
    bp=/etc/apt/sources.list.d/$backports.sources
    pending=$bp
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
      "$uri" "$backports" /usr/share/keyrings/debian-archive-keyring.gpg > "$bp"
    echo "added the $backports source $bp (for $qemu 9 or later)"
    if ! update || ! qemu_version_ok "$(candidate $qemu -t "$backports")"; then
      rm -f "$bp"
      pending=
      update || true
      die "$backports from $uri gave no $qemu 9 or later: removed $bp again"
    fi
    pending=
  fi
fi

[ ${#missing[@]} -eq 0 ] || apt-get install -y -q --no-install-recommends "${missing[@]}"
[ $need_qemu -eq 0 ] || apt-get install -y -q --no-install-recommends ${suite:+-t "$suite"} $qemu

if [ $need_locale -eq 1 ]; then
  if grep -qx "# *$locale_line" /etc/locale.gen 2>/dev/null; then
    sed -i "s/^# *$locale_line\$/$locale_line/" /etc/locale.gen
  elif ! grep -qx "$locale_line" /etc/locale.gen 2>/dev/null; then
    echo "$locale_line" >> /etc/locale.gen
  fi
  locale-gen || die "locale-gen failed"
  has_locale || die "locale-gen did not build ja_JP.UTF-8"
  echo "added $locale_line to /etc/locale.gen and built it (Wine's code page 932)"
fi
echo "dependencies installed"
