#!/usr/bin/env bash
# Builds kxtutor for the browser into build-web/ (Debian's emscripten; nothing
# is downloaded) and serves the page on 127.0.0.1 for a local look:
#
#   bash scripts/web.sh            # build, then serve on http://127.0.0.1:8020/
#   bash scripts/web.sh 9000       # the same on another port
#   bash scripts/web.sh --build    # build only
#   bash scripts/web.sh --test     # build with the tests; run the engine's unit
#                                  # tests under node, every lesson of the tutorial
#                                  # edition in headless Chromium against the native
#                                  # final.png, and the live edition driven as a person
#
# The generators of tools/ and kxtutor run natively first (build-web/native,
# or the native build folder KX_WEB_NATIVE names, e.g. build); their run-time
# data are preloaded into kxtutor.data. The page is build-web/site/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${KX_WEB_BUILD:-build-web}
MODE=${1:-serve}
# emscripten's JavaScript optimiser needs acorn (Debian's node-acorn)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten cache is prebuilt and frozen; a private one is used only
# where that cannot be read.
if [ ! -r /usr/share/emscripten/cache/sysroot_install.stamp ] && [ -z "${EM_CACHE:-}" ]; then
  export EM_CACHE=$ROOT/$OUT/emcache
fi
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
tests=OFF
[ "$MODE" = "--test" ] && tests=ON

NATIVE=${KX_WEB_NATIVE:-$OUT/native}
if [ -z "${KX_WEB_NATIVE:-}" ]; then
  cmake -S . -B "$NATIVE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_TESTS=OFF -DKX_BENCH=OFF >/dev/null
fi
cmake --build "$NATIVE" --target kx_runtime_data kxtutor kalvex kxlesson kxcalc -j "$jobs"

# sized for the download (-Os: a tenth less WebAssembly than -O3, which
# put the page at its 400 KB with gzip); WebAssembly has no fused
# multiply-add, so both calculate the same numbers
emcmake cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DKX_NATIVE_DATA="$(cd "$NATIVE" && pwd)/bin" -DKX_TESTS=$tests >/dev/null
cmake --build "$OUT" -j "$jobs"
echo "The page: $OUT/site/index.html"

case "$MODE" in
  --build) exit 0 ;;
  --test)
    ctest --test-dir "$OUT" --output-on-failure
    # the native headless final pictures at full speed, both display heights;
    # each run in a copy of the program folder of its own (the runs write
    # their temporary files beside the program)
    refs=$OUT/reference
    rm -rf "$refs"
    pids=()
    for display in vga ega; do
      for n in 1 2 3 4 5; do
        prog=$refs/program-$display$n
        mkdir -p "$prog"
        cp "$NATIVE/bin/kxtutor" "$NATIVE"/bin/*.fon "$NATIVE"/bin/*.img "$NATIVE"/bin/*.hlp \
           "$NATIVE"/bin/*.rec "$NATIVE"/bin/*.sp1 "$NATIVE"/bin/*.kx1 "$prog/"
        adapter=""
        [ "$display" = ega ] && adapter=ega
        KX_DISPLAY=headless KX_ADAPTER=$adapter CPU_COUNT=0 KX_SHOTS="$refs/$display$n" \
          "$prog/kxtutor" "$n" >/dev/null 2>&1 &
        pids+=($!)
      done
    done
    for p in "${pids[@]}"; do wait "$p"; done
    status=0
    node tests/web/browser_test.js "$OUT/site" "$refs" ${KX_WEB_TEST_ARGS:-} || status=1
    node tests/web/live_test.js "$OUT/site" "$NATIVE/bin" ${KX_WEB_LIVE_TEST_ARGS:-} || status=1
    exit $status
    ;;
esac
PORT=${1:-8020}
echo "Serving on http://127.0.0.1:$PORT/ (Ctrl+C ends)"
exec python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$OUT/site"
