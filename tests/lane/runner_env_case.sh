#!/usr/bin/env bash
# A TMPDIR of the caller's does not reach Wine (Debian 13's Wine 10 aborts
# whenever it is set): a program the lane runs finds none, and Wine makes
# nothing in it.
#   runner_env_case.sh LANE PREFIX
source "$(dirname "$0")/case.sh"
lane=$1 prefix=$2
mkdir "$work/tmp"
status=0
# Into a file: Wine's services would hold a pipe open.
TMPDIR=$work/tmp wine_lane "$lane" "$prefix" run cmd /c 'echo [%TMPDIR%]' > "$work/out" 2>&1 || status=$?
[ $status -eq 0 ] || fail "cmd under a TMPDIR ended with $status: $(cat "$work/out")"
grep -qF '[%TMPDIR%]' "$work/out" || fail "TMPDIR reached the program: $(cat "$work/out")"
[ -z "$(ls -A "$work/tmp")" ] || fail "Wine made files in the caller's TMPDIR: $(ls -A "$work/tmp")"
finish "the caller's TMPDIR kept from Wine"
