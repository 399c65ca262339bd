#!/usr/bin/env bash
# Installs what is missing (raising privileges only for that step), builds the
# deliverables into dist/ with what the demo runs them with, then runs the
# demo: install, Lingo calls and removal in a throwaway Wine. Run it as
# yourself, so that build/ and dist/ stay yours. The tests and the x64 lane
# are left to scripts/test.sh.
set -euo pipefail
if [ $# -ne 0 ]; then
  echo "usage: bash scripts/setup.sh (no arguments; run it as yourself, not as root)" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root=$PWD

if ! bash scripts/install-deps.sh; then
  echo >&2
  echo "setup.sh: the missing packages could not be installed without root. As root, run" >&2
  echo "    bash $root/scripts/install-deps.sh" >&2
  echo "then run bash scripts/setup.sh again as yourself." >&2
  exit 1
fi
# The shipped files and their checksums, xtrarun, and the media player the demo
# puts in Windows' folder.
TARGETS=demo_files LANES=i686 bash scripts/build.sh
bash scripts/demo.sh
