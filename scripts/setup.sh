#!/usr/bin/env bash
# Installs everything (Debian packages), builds the deliverables into dist/,
# then runs the demo: install, Lingo calls and removal in a throwaway Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi
bash scripts/build.sh
bash scripts/demo.sh
