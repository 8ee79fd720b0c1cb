#!/usr/bin/env bash
# mypy accepts the notebook-style example against the package's stubs, and
# refuses a misuse of them (so the stubs are what it read).
set -euo pipefail
source_dir=$1
package_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MYPYPATH=$package_dir
mypy --cache-dir "$work/cache" --ignore-missing-imports --no-error-summary "$source_dir/examples/brayton_ts.py"
cat > "$work/misuse.py" <<'PY'
import kalvex
doc = kalvex.Document()
doc.states[0].T = "hot"
doc.add_process("Compressor", inlet="state 0")
PY
if out=$(mypy --cache-dir "$work/cache" --ignore-missing-imports "$work/misuse.py" 2>&1); then
  echo "mypy took a misuse of the stubs:"; echo "$out"; exit 1
fi
grep -qi 'incompatible types in assignment' <<<"$out" || { echo "$out"; exit 1; }
grep -q 'Argument "inlet"' <<<"$out" || { echo "$out"; exit 1; }
echo "mypy: the example passes, the misuse is refused"
