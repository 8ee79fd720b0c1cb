#!/usr/bin/env bash
# Builds kxtutor for the browser into build-web/ (Debian's emscripten; nothing
# is downloaded) and serves the page on 127.0.0.1 for a local look:
#
#   bash scripts/web.sh            # build, then serve on http://127.0.0.1:8020/
#   bash scripts/web.sh 9000       # another port
#   bash scripts/web.sh --build    # build only
#
# The generators of tools/ run natively first (build-web/native); their
# run-time data are preloaded into kxtutor.data. The page is build-web/site/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${KX_WEB_BUILD:-build-web}
# emscripten's JavaScript optimiser needs acorn (Debian's node-acorn)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten cache is prebuilt and frozen; a private copy is used
# only where that cache cannot be read.
if [ ! -r /usr/share/emscripten/cache/sysroot_install.stamp ] && [ -z "${EM_CACHE:-}" ]; then
  export EM_CACHE=$ROOT/$OUT/emcache
fi
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

cmake -S . -B "$OUT/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCH=OFF >/dev/null
cmake --build "$OUT/native" --target kx_runtime_data -j "$jobs"

emcmake cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKX_NATIVE_DATA="$ROOT/$OUT/native/bin" "-DKX_TESTS=${KX_WEB_TESTS:-OFF}" >/dev/null
cmake --build "$OUT" -j "$jobs"
echo "The page: $OUT/site/index.html"

[ "${1:-}" = "--build" ] && exit 0
PORT=${1:-8020}
echo "Serving on http://127.0.0.1:$PORT/ (Ctrl+C ends)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$OUT/site"
