#!/usr/bin/env bash
# Runs shellcheck at warning level over every shell script of the tree: below
# scripts/, cmake/, tests/ and .ci/, each file named *.sh or starting with a
# shell's #!, the files it sources followed. And, so that the gate is known to
# bite, over small trees that each hold one slip it must name; a variable set
# in a sourced file must not count as a slip.
#   bash tests/lane/shellcheck_cases.sh SOURCE_DIR
source "$(dirname "$0")/case.sh"
src=$1

# check_tree ROOT: prints the findings and fails when there are any.
check_tree() (
  cd "$1" || exit 2
  local f scripts=()
  while IFS= read -r -d '' f; do
    case "$f" in
      *.sh) scripts+=("$f") ;;
      *) head -n 1 "$f" | grep -Eq '^#!.*[/ ](ba|da)?sh( |$)' && scripts+=("$f") ;;
    esac
  done < <(find scripts cmake tests .ci -type f -print0 2> /dev/null)
  [ ${#scripts[@]} -gt 0 ] || { echo "no shell scripts below $1" >&2; exit 2; }
  # A sourced file is looked up beside the script that sources it (all of
  # them are in the list, so shellcheck follows them).
  shellcheck --severity=warning --source-path=SCRIPTDIR "${scripts[@]}"
)

out=$(check_tree "$src" 2>&1) || fail "shellcheck finds warnings in the tree:"$'\n'"$out"

# name | file in a small tree | its lines | scripts/lib.sh's lines | what shellcheck must name ("" when nothing)
run='#!/usr/bin/env bash\nsource "$(dirname "$0")/lib.sh"\necho "$answer"'
cases=(
  "a variable no sourced file sets|scripts/run.sh|$run|# shellcheck shell=bash|SC2154"
  "a variable the sourced file sets|scripts/run.sh|$run|# shellcheck shell=bash\n# shellcheck disable=SC2034\nanswer=42|"
  'a variable set and never used|cmake/step.sh|#!/bin/bash\nunused=1||SC2034'
  'a blank where a value was meant, two folders down|tests/lane/one_case.sh|#!/usr/bin/env bash\npid= count=0\necho "$pid$count"||SC1007'
  'a script without .sh, told by its #!|.ci/run|#!/usr/bin/env bash\nqemu=qemu-user\necho "$qemu"||SC2100'
  'a sourced file without a shell named|tests/part.sh|echo sourced||SC2148'
)
for row in "${cases[@]}"; do
  IFS='|' read -r name file text lib code <<< "$row"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf '%b\n' "$text" > "$tree/$file"
  [ -z "$lib" ] || { mkdir -p "$tree/scripts"; printf '%b\n' "$lib" > "$tree/scripts/lib.sh"; }
  status=0
  out=$(check_tree "$tree" 2>&1) || status=$?
  if [ -z "$code" ]; then
    [ $status -eq 0 ] || fail "$name: shellcheck failed:"$'\n'"$out"
  elif [ $status -ne 1 ] || ! grep -q "$code" <<< "$out"; then
    fail "$name: expected $code, got status $status:"$'\n'"$out"
  fi
done
finish "no shellcheck warnings in the tree; each planted slip named"
