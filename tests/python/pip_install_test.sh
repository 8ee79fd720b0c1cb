#!/usr/bin/env bash
# pip install --no-build-isolation of a copy of the checkout into a fresh
# virtual environment that sees Debian's packages, offline; then kalvex is
# imported from outside any checkout and calculates.
set -euo pipefail
source_dir=$1
python=${2:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/src")
"$python" -m venv --system-site-packages "$work/venv"
PIP_NO_INDEX=1 PIP_NO_CACHE_DIR=1 CMAKE_BUILD_PARALLEL_LEVEL=4 \
  "$work/venv/bin/pip" install --quiet --no-build-isolation "$work/src" > "$work/pip.log" 2>&1 || { cat "$work/pip.log"; exit 1; }
cd "$work"
"$work/venv/bin/python" - "$work/venv" <<'PY'
import math, sys
import kalvex
assert kalvex.__file__.startswith(sys.argv[1]), kalvex.__file__
assert kalvex.__version__ and kalvex.__version__[0].isdigit(), kalvex.__version__
doc = kalvex.Document()
air = doc.add_source()
comp = doc.add_process("compressor", air)
air.P, air.T, air.Ve, comp.exit.P, comp.exit.Ve, comp.efficiency, comp.MO = 1e5, 300.0, 0.0, 1e6, 0.0, 0.85, 1.0
doc.calculate()
t2 = 300.0 + (300.0 * 10 ** (8314.34 / 28.97 / 1029.6) - 300.0) / 0.85
assert abs(comp.exit.T - t2) < 0.05, comp.exit.T
print("kalvex", kalvex.__version__, "installed and calculating")
PY
