#!/usr/bin/env bash
# Runs one x64 test program under the ANSI code page 1252, where every byte is
# a character of its own:
#   code_page_1252.sh PREFIX PROGRAM [ARGS...]
# Wine takes a process's ANSI code page from the Unix locale it starts in and
# hands it on to the processes it starts; no registry value changes it. The
# lanes' runner starts every program in ja_JP.UTF-8 (code page 932), so this
# starts the program itself, as the runner would in the x64 lane, but in
# C.UTF-8, which every Debian system has and Wine reads as U.S. English, code
# page 1252. The lane's wineserver, started under 932, serves it as it is.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: code_page_1252.sh PREFIX PROGRAM [ARGS...]" >&2; exit 2; }
prefix=$1
shift
[ -f "$prefix/.lane-ready" ] || { echo "code_page_1252: $prefix is no lane prefix: start the lane first" >&2; exit 2; }
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The tables check that they got it.
export WIDGET_ANSI_CODE_PAGE=1252
# Without address randomization, as the runner starts the x64 lane's programs.
exec setarch -R /usr/lib/wine/wine64 "$@"
