#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) and
# runs each for about a minute: the document reader, the gas-table reader, the
# recording reader, and the calculation on every document the reader accepts.
# New inputs go to $BUILD/fuzz-corpus/<target>; the committed seeds in
# fuzz/corpus/<target> are only read. A crash, a hang (-timeout) or a
# sanitizer report stops the script with a non-zero status.
#
#   scripts/fuzz.sh            # 60 s per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-fuzz}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-60}
TARGETS=(document gastable recording calculation jsondoc)

SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
EXTRA=()
# until the top-level CMakeLists adds fuzz/ itself under KX_FUZZ
grep -q 'add_subdirectory(fuzz)' CMakeLists.txt || EXTRA+=("-DCMAKE_PROJECT_INCLUDE=$PWD/fuzz/CMakeLists.txt")
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $SANITIZE" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $SANITIZE" \
  -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" \
  -DKX_FUZZ=ON -DKX_TESTS=OFF -DKX_BENCH=OFF "${EXTRA[@]}" >/dev/null
ninja -C "$BUILD" "${TARGETS[@]/#/fuzz_}"

for t in "${TARGETS[@]}"; do
  work="$BUILD/fuzz-corpus/$t"
  mkdir -p "$work"
  echo "== fuzz_$t for ${SECONDS_PER_TARGET}s"
  # -close_fd_mask=3: the program's own message echo stays quiet; libFuzzer and
  # the sanitizers still report on the original stderr
  "$BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 "$work" "fuzz/corpus/$t"
done
rm -f /tmp/kxfuzz_*.kx1 /tmp/kxfuzz_*.sp1 /tmp/kxfuzz_*.rec /tmp/kxfuzz_*.kxtmp
echo "fuzzing done: no crash, no hang, no sanitizer report"
