# shellcheck shell=bash
# Sourced first by the case scripts here: unset variables are errors and a
# pipe fails with any of its commands; the shell library (fail, finish,
# at_exit); and a scratch folder $work, removed when the script ends (a
# script's own last steps: at_exit, not trap).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
work=$(mktemp -d) || exit 1
at_exit rm -rf "$work"
