#!/usr/bin/env bash
# Builds the Debian package kalvex_VERSION_ARCH.deb in build-deb/ (or $1):
# the programs built with Debian's hardening flags, installed under /usr,
# their run-time libraries found by dpkg-shlibdeps. Then checks it as a
# user would meet it: lintian reports no error, and unpacked with dpkg -x
# into a temporary root that the user running it cannot write, lesson 1
# plays headless to its end and kxcalc prints its version, leaving nothing
# behind in that root (scripts/try_installed.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-deb}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS_DEB=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DKX_TESTS=OFF -DKX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS_DEB" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS_DEB" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD" > "$BUILD/build.log" 2>&1 || { tail -n 60 "$BUILD/build.log"; exit 1; }
rm -f "$BUILD"/kalvex_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/kalvex_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
lintian --fail-on error --tag-display-limit 0 "$deb"

root=$(mktemp -d)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
chmod 0755 "$root"
bash scripts/try_installed.sh "$root/usr"
# the Python package from Debian's Python path of the unpacked package
(cd "$root" && PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
  'import kalvex, sys; d = kalvex.Document(); d.add_source().P = 1e5; print("python3: kalvex", kalvex.__version__, "from", kalvex.__file__)')
