#!/usr/bin/env bash
# What scripts/install-deps.sh installs and changes, as root, on the answers
# of Debian 12 and 13: a copy of it whose /etc is a folder of this script's,
# with stand-ins for apt-get, apt-cache, dpkg, dpkg-query, locale and
# locale-gen that write down every call that changes the system, and for the
# i386 probe, which says how the machine runs i386 programs. Collects every
# failure.
#   install_deps_cases.sh INSTALL_DEPS_SH
source "$(dirname "$0")/case.sh"
script=$1
mkdir -p "$work/tree/scripts" "$work/tree/cmake" "$work/bin"
sed "s|/etc/|$work/etc/|g" "$script" > "$work/tree/scripts/install-deps.sh"

# The lanes' runner, asked how the machine runs i386 programs: as the case
# says, "native", "namespace", or "-" for nothing works.
cat > "$work/tree/cmake/wine-lane.sh" <<'SH'
[ "$1 $3" = "i686 path" ] && [ "$I386_PATH" != - ] && echo "$I386_PATH"
SH

# The system's answers. State in $STATE: archs (foreign architectures),
# installed ("name version" lines), updated (the sources the lists were last
# fetched from), built (the locale); $STATE/log gets each change.
cat > "$work/bin/id" <<'SH'
#!/bin/sh
echo 0
SH
cat > "$work/bin/dpkg" <<'SH'
#!/bin/sh
case "$1" in
  --print-foreign-architectures) cat "$STATE/archs" ;;
  --add-architecture) echo "dpkg $*" >> "$STATE/log"; echo "$2" >> "$STATE/archs" ;;
  --remove-architecture) echo "dpkg $*" >> "$STATE/log"; grep -vx "$2" "$STATE/archs" > "$STATE/archs.new"; mv "$STATE/archs.new" "$STATE/archs" ;;
  *) echo "dpkg stand-in: $*" >&2; exit 2 ;;
esac
SH
cat > "$work/bin/dpkg-query" <<'SH'
#!/bin/sh
# Installed: what the case installed or the script installed, and every
# other package the case does not name as missing.
for a; do pkg=$a; done
if ! line=$(grep "^$pkg " "$STATE/installed"); then
  case " $MISSING qemu-user " in *" $pkg "*) exit 1 ;; esac
  line="$pkg 1"
fi
case "$*" in
  *Status*) printf 'install ok installed' ;;
  *Version*) printf '%s' "${line#* }" ;;
esac
SH
cat > "$work/bin/apt-cache" <<'SH'
#!/bin/sh
# [-t SUITE] policy qemu-user: the release's candidate, or the backports' one
# once its lists are fetched.
candidate=$QEMU_RELEASE
if [ "$1" = -t ] && grep -qx "$2.sources" "$STATE/updated" 2>/dev/null && [ -n "$QEMU_BACKPORTS" ]; then
  candidate=$QEMU_BACKPORTS
fi
printf 'qemu-user:\n  Installed: (none)\n  Candidate: %s\n' "$candidate"
SH
cat > "$work/bin/apt-get" <<'SH'
#!/bin/sh
# Two runs at once could undo each other's source: each holds the lock.
flock -n "$ETC/apt/sources.list.d" true && echo "apt-get $1 while the run holds no lock" >> "$STATE/log"
# INTERRUPT=COMMAND:N:SIGNAL: the Nth call of that command is interrupted
# after its line in the log: SIGNAL to the script (INT for a Ctrl-C, TERM or
# HUP for a shutdown or a closed terminal).
interrupt() {
  n=$(($(cat "$STATE/calls-$1" 2> /dev/null || echo 0) + 1))
  echo $n > "$STATE/calls-$1"
  case "$INTERRUPT" in "$1:$n:"*) kill -s "${INTERRUPT##*:}" $PPID; exit 100 ;; esac
}
case "$1" in
  update)
    sources=$(ls "$ETC/apt/sources.list.d")
    echo "apt-get $* (sources: $(echo $sources))" >> "$STATE/log"
    interrupt update
    # NETWORK=once: only the first update fetches anything.
    [ "$NETWORK" != once ] || [ ! -f "$STATE/updated" ] || NETWORK=off
    if [ "$NETWORK" = off ]; then
      echo "W: Failed to fetch http://deb.debian.org/debian/dists/$CODENAME/InRelease" >&2
      # apt 2.6 and later, told so, fail on it; otherwise they go on.
      case " $* " in *" APT::Update::Error-Mode=any "*) exit 100 ;; esac
      exit 0
    fi
    echo "$sources" > "$STATE/updated" ;;
  indextargets)
    # The sources whose lists were fetched, as their Release files name them.
    case "$5" in
      "Codename: $CODENAME-backports") grep -qx "$CODENAME-backports.sources" "$STATE/updated" && echo "$MIRROR" ;;
      "Codename: $CODENAME") [ ! -s "$STATE/updated" ] || echo "$MIRROR" ;;
    esac
    exit 0 ;;
  install)
    echo "apt-get $*" >> "$STATE/log"
    interrupt install
    recommends=1
    for a; do
      case "$a" in
        --no-install-recommends) recommends=0 ;;
        -*|install|"$SUITE") ;;
        qemu-user)
          echo "qemu-user 1:9" >> "$STATE/installed"
          [ $recommends -eq 0 ] || echo "qemu-user-binfmt 1:9" >> "$STATE/installed" ;;
        *) echo "$a 1" >> "$STATE/installed" ;;
      esac
    done ;;
  *) echo "apt-get stand-in: $*" >&2; exit 2 ;;
esac
SH
cat > "$work/bin/locale" <<'SH'
#!/bin/sh
printf 'C\nC.utf8\nPOSIX\n'
[ ! -f "$STATE/built" ] || echo ja_JP.utf8
SH
cat > "$work/bin/locale-gen" <<'SH'
#!/bin/sh
echo "locale-gen" >> "$STATE/log"
! grep -qx 'ja_JP.UTF-8 UTF-8' "$ETC/locale.gen" || : > "$STATE/built"
SH
cat > "$work/bin/sudo" <<'SH'
#!/bin/sh
echo "sudo stand-in: $*" >&2; exit 1
SH
chmod +x "$work/bin/"*

# One run: CASE NAME, then the release's answers, then the expected exit code
# and log on standard input. QEMU_INSTALLED is qemu-user's installed version
# ("" for none); MISSING the packages not installed; I386 whether dpkg has the
# architecture already. LOCALE=built: ja_JP.UTF-8 is there. NETWORK=off: no
# update fetches anything; NETWORK=once: only the first does. INTERRUPT: as
# the apt-get stand-in says. LOCKED=1: another run holds the lock for a while
# and notes in the log when it lets go, having changed the system as the
# shell line LOCKED_DOES says (with $1 the state folder).
run() {
  name=$1 CODENAME=$2 QEMU_RELEASE=$3 QEMU_BACKPORTS=$4 I386_PATH=$5 QEMU_INSTALLED=$6 MISSING=$7 I386=$8
  network=${NETWORK:-on} SUITE=$CODENAME-backports
  STATE=$work/state ETC=$work/etc
  rm -rf "$STATE" "$ETC"
  mkdir -p "$STATE" "$ETC/apt/sources.list.d"
  : > "$STATE/log"
  printf 'VERSION_CODENAME=%s\nPRETTY_NAME="Debian (%s)"\n' "$CODENAME" "$CODENAME" > "$ETC/os-release"
  echo 'Types: deb' > "$ETC/apt/sources.list.d/debian.sources"
  [ -z "${BACKPORTS_SOURCE:-}" ] || echo 'Types: deb' > "$ETC/apt/sources.list.d/$SUITE.sources"
  echo '# ja_JP.UTF-8 UTF-8' > "$ETC/locale.gen"
  if [ "$I386" = yes ]; then echo i386 > "$STATE/archs"; else : > "$STATE/archs"; fi
  : > "$STATE/installed"
  [ -z "$QEMU_INSTALLED" ] || echo "qemu-user $QEMU_INSTALLED" >> "$STATE/installed"
  if [ "${LOCALE:-}" = built ]; then echo 'ja_JP.UTF-8 UTF-8' > "$ETC/locale.gen"; : > "$STATE/built"; fi
  holder=
  : > "$work/out"   # the holder reads this run's output, not the last one's
  if [ "${LOCKED:-}" = 1 ]; then
    # It lets go a second after the run says it waits (or after ten seconds).
    flock "$ETC/apt/sources.list.d" sh -c ': > "$1/held"; n=0
      until grep -q "^waiting for another run" "$2" || [ $n -eq 100 ]; do sleep 0.1; n=$((n + 1)); done
      sleep 1; eval "$3"; echo "the other run lets go of the lock" >> "$1/log"' - "$STATE" "$work/out" "${LOCKED_DOES:-}" &
    holder=$!
    while [ ! -e "$STATE/held" ]; do sleep 0.1; done
  fi
  status=0
  env CODENAME="$CODENAME" QEMU_RELEASE="$QEMU_RELEASE" QEMU_BACKPORTS="$QEMU_BACKPORTS" I386_PATH="$I386_PATH" \
      MISSING="$MISSING" NETWORK="$network" SUITE="$SUITE" STATE="$STATE" ETC="$ETC" MIRROR=http://deb.debian.org/debian/ \
      INTERRUPT="${INTERRUPT:-}" PATH="$work/bin:$PATH" bash "$work/tree/scripts/install-deps.sh" > "$work/out" 2>&1 \
    || status=$?
  [ -z "$holder" ] || wait "$holder"
  {
    echo "exit $status"
    cat "$STATE/log"
    echo "sources: $(ls "$ETC/apt/sources.list.d" | tr '\n' ' ')"
    grep '^qemu-user' "$STATE/installed" | sed 's/ .*//' | sed 's/^/installed: /'
  } > "$work/got"
  cat > "$work/want"
  if ! diff -u "$work/want" "$work/got" > "$work/diff"; then
    fail "$name:"; cat "$work/diff"; echo "its output:"; cat "$work/out"
  fi
}

# name | release | its qemu-user | backports' | i386 path | qemu-user installed | missing | i386 in dpkg
run "Debian 12, i386 under qemu" bookworm 1:7.2+dfsg-7+deb12u12 1:9.2.1+ds-1~bpo12+1 namespace "" \
    "wine32:i386 xauth" no <<'LOG'
exit 0
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --add-architecture i386
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get update -q -o APT::Update::Error-Mode=any (sources: bookworm-backports.sources debian.sources)
apt-get install -y -q --no-install-recommends wine32:i386 xauth
apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user
locale-gen
sources: bookworm-backports.sources debian.sources 
installed: qemu-user
LOG
run "Debian 13, i386 under qemu" trixie 1:10.0.2+ds-2 "" namespace "" "cmake" yes <<'LOG'
exit 0
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get install -y -q --no-install-recommends cmake
apt-get install -y -q --no-install-recommends qemu-user
locale-gen
sources: debian.sources 
installed: qemu-user
LOG
run "Debian 12, i386 natively" bookworm 1:7.2+dfsg-7+deb12u12 1:9.2.1+ds-1~bpo12+1 native "" "fuse3" yes <<'LOG'
exit 0
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get install -y -q --no-install-recommends fuse3
locale-gen
sources: debian.sources 
LOG
run "Debian 12, qemu-user 7.2 installed, backports gives no 9" bookworm 1:7.2+dfsg-7+deb12u12 "" namespace \
    1:7.2+dfsg-7+deb12u12 "" yes <<'LOG'
exit 1
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get update -q -o APT::Update::Error-Mode=any (sources: bookworm-backports.sources debian.sources)
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
sources: debian.sources 
installed: qemu-user
LOG
BACKPORTS_SOURCE=1 run "Debian 12, a backports source already there" bookworm 1:7.2+dfsg-7+deb12u12 \
    1:9.2.1+ds-1~bpo12+1 namespace "" "" yes <<'LOG'
exit 0
apt-get update -q -o APT::Update::Error-Mode=any (sources: bookworm-backports.sources debian.sources)
apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user
locale-gen
sources: bookworm-backports.sources debian.sources 
installed: qemu-user
LOG
LOCALE=built run "Debian 13, nothing missing" trixie 1:10.0.2+ds-2 "" namespace 1:10.0.2+ds-2 "" yes <<'LOG'
exit 0
sources: debian.sources 
installed: qemu-user
LOG
[ "$(cat "$work/out")" = "dependencies installed" ] || fail "Debian 13, nothing missing: said $(cat "$work/out")"
LOCALE=built run "Debian 13, only qemu-user missing" trixie 1:10.0.2+ds-2 "" namespace "" "" yes <<'LOG'
exit 0
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get install -y -q --no-install-recommends qemu-user
sources: debian.sources 
installed: qemu-user
LOG
NETWORK=off run "Debian 12, offline" bookworm 1:7.2+dfsg-7+deb12u12 "" namespace "" "wine32:i386" no <<'LOG'
exit 1
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
sources: debian.sources 
LOG
NETWORK=once run "Debian 12, offline once i386 is added" bookworm 1:7.2+dfsg-7+deb12u12 "" native "" \
    "wine32:i386" no <<'LOG'
exit 1
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --add-architecture i386
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --remove-architecture i386
sources: debian.sources 
LOG
NETWORK=off run "Debian 13, only the locale missing, offline" trixie 1:10.0.2+ds-2 "" native "" "" yes <<'LOG'
exit 0
locale-gen
sources: debian.sources 
LOG
# Interrupted, a change whose update has not yet succeeded is taken back;
# one whose lists were fetched stays.
INTERRUPT=update:2:INT run "Debian 12, interrupted while the i386 lists are fetched" bookworm 1:7.2+dfsg-7+deb12u12 "" \
    native "" "wine32:i386" no <<'LOG'
exit 130
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --add-architecture i386
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --remove-architecture i386
sources: debian.sources 
LOG
INTERRUPT=update:2:TERM run "Debian 12, interrupted while the backports lists are fetched" bookworm \
    1:7.2+dfsg-7+deb12u12 1:9.2.1+ds-1~bpo12+1 namespace "" "" yes <<'LOG'
exit 130
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get update -q -o APT::Update::Error-Mode=any (sources: bookworm-backports.sources debian.sources)
sources: debian.sources 
LOG
INTERRUPT=install:1:HUP run "Debian 12, interrupted once the lists are fetched" bookworm 1:7.2+dfsg-7+deb12u12 "" \
    native "" "wine32:i386" no <<'LOG'
exit 130
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
dpkg --add-architecture i386
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get install -y -q --no-install-recommends wine32:i386
sources: debian.sources 
LOG
INTERRUPT=install:1:INT run "Debian 12, interrupted once the backports lists are fetched" bookworm \
    1:7.2+dfsg-7+deb12u12 1:9.2.1+ds-1~bpo12+1 namespace "" "" yes <<'LOG'
exit 130
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get update -q -o APT::Update::Error-Mode=any (sources: bookworm-backports.sources debian.sources)
apt-get install -y -q --no-install-recommends -t bookworm-backports qemu-user
sources: bookworm-backports.sources debian.sources 
LOG
# Another run holding the lock is waited for.
LOCKED=1 run "Debian 13, another run under way" trixie 1:10.0.2+ds-2 "" native "" "cmake" yes <<'LOG'
exit 0
the other run lets go of the lock
apt-get update -q -o APT::Update::Error-Mode=any (sources: debian.sources)
apt-get install -y -q --no-install-recommends cmake
locale-gen
sources: debian.sources 
LOG
# What the other run did meanwhile is not done again, nor taken back when
# this run is interrupted.
LOCKED=1 LOCKED_DOES='echo i386 >> "$1/archs"; echo "wine32:i386 1" >> "$1/installed"; echo "the other run added i386 and wine32:i386" >> "$1/log"' \
  INTERRUPT=update:2:INT run "Debian 12, another run adds i386 meanwhile" bookworm 1:7.2+dfsg-7+deb12u12 "" native "" \
    "wine32:i386" no <<'LOG'
exit 0
the other run added i386 and wine32:i386
the other run lets go of the lock
locale-gen
sources: debian.sources 
LOG
finish "every case installed and changed what it should"
