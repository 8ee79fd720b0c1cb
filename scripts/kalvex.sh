#!/usr/bin/env bash
# Builds the live edition with its run-time data and starts it with the
# arguments given (a document, --lesson N, --play FILE.rec, --scale N).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target kalvex kx_runtime_data >/dev/null
exec build/bin/kalvex "$@"
