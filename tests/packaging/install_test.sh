#!/usr/bin/env bash
# cmake --install into a temporary prefix: the programs land in
# PREFIX/libexec/kalvex with relative links in PREFIX/bin, every data file of the
# build's program folder in PREFIX/share/kalvex (and nothing else there), the
# man pages in PREFIX/share/man naming the installed folders, the desktop
# entry and metadata with the live edition; the installed programs work for
# a user who cannot write them (scripts/try_installed.sh), and so does a
# copy of the whole prefix moved elsewhere.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
top=$(mktemp -d)
trap 'chmod -R u+w "$top" 2>/dev/null; rm -rf "$top"' EXIT
chmod 0755 "$top"
prefix=$top/usr
cmake --install "$build" --prefix "$prefix" > "$top/install.log"
programs=(kxtutor kxcalc)
for program in kalvex kxlesson; do
  [ -x "$build/bin/$program" ] && programs+=("$program")
done
for program in "${programs[@]}"; do
  [ "$(readlink "$prefix/bin/$program")" = "../libexec/kalvex/$program" ] || { echo "no link bin/$program"; exit 1; }
  [ -x "$prefix/libexec/kalvex/$program" ] || { echo "no libexec/kalvex/$program"; exit 1; }
  [ -f "$prefix/share/man/man1/$program.1.gz" ] || { echo "no man page $program.1"; exit 1; }
done
# the same data files as beside the built programs (those with an extension)
built=$(cd "$build/bin" && find . -maxdepth 1 -type f -name '*.*' ! -name '*.xxx' ! -name '*.kxtmp' | sort)
installed=$(cd "$prefix/share/kalvex" && find . -type f | sort)
if [ "$built" != "$installed" ]; then
  diff <(echo "$built") <(echo "$installed") || true
  echo "the data folder differs from the build's"
  exit 1
fi
# beside the programs only the programs, the window module and the chart module
beside=$(cd "$prefix/libexec/kalvex" && find . -type f | sort | tr '\n' ' ')
for program in "${programs[@]}"; do beside=${beside/.\/$program /}; done
[ "$beside" = "./chart/kxchart.so ./window/kxwindow.so " ] || { echo "in libexec/kalvex besides the programs: $beside"; exit 1; }
# the documents and lesson scripts the man pages cite
for doc in lessons.md kxcalc-json.md examples/lesson1.kxl examples/brayton.kxl; do
  [ -f "$prefix/share/doc/kalvex/$doc" ] || { echo "no share/doc/kalvex/$doc"; exit 1; }
done
# the man pages name the installed folders
zcat "$prefix/share/man/man1/kxtutor.1.gz" | grep -q '/share/kalvex/' || { echo "kxtutor.1 names no data folder"; exit 1; }
# the desktop entry comes with the program it starts
if [ -x "$build/bin/kalvex" ]; then
  exec_line=$(grep '^Exec=' "$prefix/share/applications/kalvex.desktop")
  program=${exec_line#Exec=}
  [ -x "$prefix/bin/${program%% *}" ] || { echo "the desktop entry starts ${program%% *}, not installed"; exit 1; }
fi
# the Python package, where Debian's python3 looks, imported from outside the build
module=$prefix/lib/python3/dist-packages/kalvex
if [ -d "$build/python/kalvex" ]; then
  [ -f "$module/__init__.py" ] && [ -f "$module/py.typed" ] && ls "$module"/_kalvex*.so >/dev/null ||
    { echo "the Python package is not installed in lib/python3/dist-packages"; exit 1; }
  (cd "$top" && PYTHONPATH=$prefix/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, kalvex
assert kalvex.__file__.startswith(sys.argv[1]), kalvex.__file__
doc = kalvex.Document(); air = doc.add_source(); comp = doc.add_process("Compressor", air)
air.P, air.T, air.Ve, comp.exit.P, comp.exit.Ve, comp.efficiency, comp.MO = 1e5, 300.0, 0.0, 1e6, 0.0, 0.85, 1.0
doc.calculate()
assert abs(comp.exit.T - 617.64) < 0.05, comp.exit.T
' "$module") || { echo "the installed Python package does not calculate"; exit 1; }
fi
MANPATH=$prefix/share/man man -w kxcalc | grep -q "^$prefix/share/man/man1/kxcalc.1.gz$"
bash "$source/scripts/try_installed.sh" "$prefix"
# a prefix moved as a whole finds its own data, not the configured folder's
moved=$top/elsewhere/usr
mkdir -p "$top/elsewhere"
chmod -R u+w "$prefix"
mv "$prefix" "$moved"
bash "$source/scripts/try_installed.sh" "$moved"
