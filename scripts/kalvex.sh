#!/usr/bin/env bash
# Builds the live edition with its run-time data and starts it in the
# caller's folder with the arguments as given (a document, --lesson N,
# --play FILE.rec, --scale N): documents are opened and saved there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target kalvex kx_runtime_data >/dev/null
exec "$root/build/bin/kalvex" "$@"
