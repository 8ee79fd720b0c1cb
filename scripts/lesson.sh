#!/usr/bin/env bash
# Builds the program and plays lesson N (default 1): in a window when a display
# exists, headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >/dev/null
exec build/bin/kxtutor "${1:-1}"
