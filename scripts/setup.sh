#!/usr/bin/env bash
# Installs everything (Debian packages), then builds the deliverables into dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi
bash scripts/build.sh
echo
echo "Shipped files:"
ls -l dist/
