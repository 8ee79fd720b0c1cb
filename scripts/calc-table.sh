#!/usr/bin/env bash
# The equality table of the calculation: every document the tests know
# (examples, test and fuzz fixtures, the documents the tests build in code,
# the end document of every lesson on both adapters) calculated by kxcalc in
# several ways, one output file per document and way, into OUT; besides, the
# checksum of every picture each lesson shows.
#
#   bash scripts/calc-table.sh BUILD OUT
#   diff -r OUT-before OUT-after        # an empty diff: the same numbers, byte for byte
#
# Run it on a build before a change to the calculation and on one after.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: calc-table.sh BUILD OUT}" && pwd)"
out="${2:?usage: calc-table.sh BUILD OUT}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
bin="$build/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/run"

# the documents
for f in "$bin"/*.kx1; do cp "$f" "$work/docs/example_$(basename "$f")"; done
for f in "$root"/tests/data/*.kx1; do cp "$f" "$work/docs/test_$(basename "$f")"; done
for d in "$root"/fuzz/corpus/*/; do
  for f in "$d"*.kx1; do [ -e "$f" ] && cp "$f" "$work/docs/fuzz_$(basename "$d")_$(basename "$f")"; done
done
"$bin/kx_fixture_documents" "$work/docs"
for n in 1 2 3 4 5; do
  for adapter in vga ega; do
    shots="$work/shots/lesson${n}_$adapter"
    mkdir -p "$shots"
    (cd "$work/run" && CPU_COUNT=0 KX_DISPLAY=headless KX_ADAPTER=$adapter KX_SHOTS="$shots" \
       KX_DOCUMENT_OUT="$work/docs/lesson${n}_$adapter.kx1" "$bin/kxtutor" $n > /dev/null 2>&1) || true
    # every picture the lesson showed, by its checksum
    (cd "$shots" && md5sum -- *.png) > "$out/lesson${n}_$adapter.pictures"
  done
done

# the ways
run() {  # NAME ARGS...: standard output, standard error and exit status of kxcalc ARGS
  local name=$1; shift
  local status=0
  (cd "$work/docs" && "$bin/kxcalc" "$@") > "$out/$name.out" 2> "$out/$name.err" || status=$?
  echo "$status" > "$out/$name.status"
  sed -i '/^Time: /d' "$out/$name.out"  # the reports' clock line
}
for f in "$work"/docs/*.kx1; do
  f="$(basename "$f")"
  name="${f%.kx1}"
  run "$name.stored" --no-calc --json "$f"
  run "$name.json" --json "$f"
  run "$name.english" --json --english --entropy-check "$f"
  run "$name.explain" --json --explain "$f"
  run "$name.workheat" --report workheat "$f"
  run "$name.flow" --report flow --tab "$f"
done
run sweep_brayton --sweep 'state 1 P 2e5 2e6 200' --show 'process 0 W' --show 'state 1 T' \
  --show 'state 3 T' --show 'process 2 W' brayton_chain.kx1
run sweep_maximal --sweep 'state 0 T 250 400 40' --show 'state 15 T' --show 'process 0 W' \
  --show 'state 29 T' maximal.kx1
echo "$(ls "$out" | wc -l) files in $out"
