#!/usr/bin/env bash
# One version everywhere: the project's version (CMakeLists.txt) is the top
# entry of debian/changelog, every program's --version, the man pages'
# footer, the AppStream release and the Python module's __version__; the
# title screen's "v1.00" is the document format's and stays.
#   version_test.sh VERSION SOURCE_DIR PROGRAM_DIR SHARE_DIR [PYTHON_DIR]
set -euo pipefail
version=$1 source=$2 bin=$3 share=$4 python=${5:-}
fail() { echo "$*"; exit 1; }
changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "debian/changelog's top entry is $changelog, the project is $version"
grep -q "^## $version " "$source/CHANGELOG.md" || fail "CHANGELOG.md has no section for $version"
for program in kxtutor kalvex kxcalc kxlesson; do
  [ -x "$bin/$program" ] || continue
  said=$(cd / && KX_DISPLAY=headless "$bin/$program" --version)
  [ "$said" = "$program (Kalvex) $version" ] || fail "$program --version: '$said'"
  page=$(zcat "$share/man/man1/$program.1.gz" | head -n 1)
  case "$page" in *"\"Kalvex $version\""*) ;; *) fail "$program.1: $page" ;; esac
done
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
grep -q "<release version=\"$version\"" "$metainfo" || fail "no AppStream release $version"
if [ -n "$python" ] && ls "$python"/kalvex*.so > /dev/null 2>&1; then
  said=$(PYTHONPATH=$python PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c 'import kalvex; print(kalvex.__version__)')
  [ "$said" = "$version" ] || fail "kalvex.__version__: $said"
fi
echo "version $version everywhere"
