#!/usr/bin/env bash
# Installs what is missing (raising privileges only for that step), builds the
# deliverables into dist/, then runs the demo: install, Lingo calls and
# removal in a throwaway Wine. Run it as yourself, so that build/ and dist/
# stay yours.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/demo.sh
