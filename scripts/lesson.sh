#!/usr/bin/env bash
# Builds the program with its run-time data and plays lesson N (default 1):
# in a window when a display exists, headless otherwise (then CPU_COUNT=0
# plays it without pauses unless CPU_COUNT is already set).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kxtutor kx_runtime_data >/dev/null
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${KX_DISPLAY:-}" ]; then
  export CPU_COUNT="${CPU_COUNT:-0}"
fi
exec build/bin/kxtutor "${1:-1}"
