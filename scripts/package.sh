#!/usr/bin/env bash
# Builds the Debian packages the way Debian builds them (dpkg-buildpackage
# -us -uc -b, debian/ with debhelper) into build-deb/ (or $1), and checks them
# as a packager and a user would meet them:
#   - two builds of the same source in two different folders, side by side,
#     give byte-identical packages (SOURCE_DATE_EPOCH from debian/changelog);
#   - lintian at --pedantic (info and experimental tags included) reports
#     nothing on the source and the binary packages (tags that stay are
#     overridden in debian/source/lintian-overrides and
#     debian/*.lintian-overrides, each with its reason);
#   - the AppStream metadata of the package validates;
#   - a document without its extension is the project's type, for file(1)
#     with the package's magic and for the desktop's MIME database;
#   - installed with dpkg --root into a clean root (a database of its own),
#     the programs work as user nobody from another folder, by name
#     (scripts/try_installed.sh), and a purge leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
OUT=${1:-build-deb}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
version=$(dpkg-parsechangelog -S Version)
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1

# The source as it stands (tracked files and new ones, not what .gitignore
# leaves out), copied into A and B.
rm -rf "$OUT/a" "$OUT/b"
files=$OUT/source-files
if git -C "$top" rev-parse --git-dir > /dev/null 2>&1; then
  git -C "$top" ls-files -z --cached --others --exclude-standard > "$files"
else
  (cd "$top" && find . -path ./build\* -prune -o -type f -print0) > "$files"
fi
for side in a b; do
  mkdir -p "$OUT/$side/kalvex-$version"
  (cd "$top" && tar --null --ignore-failed-read -T "$files" -cf - 2>/dev/null) | tar -xf - -C "$OUT/$side/kalvex-$version"
done

build() {
  (cd "$OUT/$1/kalvex-$version" &&
   DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b > "$OUT/$1/build.log" 2>&1) ||
    { echo "dpkg-buildpackage ($1) failed:"; tail -n 60 "$OUT/$1/build.log"; return 1; }
}
# The source package too, from A's clean copy, for lintian's source checks.
(cd "$OUT/a/kalvex-$version" && dpkg-source -b . > "$OUT/a/source.log" 2>&1) ||
  { cat "$OUT/a/source.log"; exit 1; }
build a & a_pid=$!
build b & b_pid=$!
status=0
wait "$a_pid" || status=1
wait "$b_pid" || status=1
[ "$status" -eq 0 ] || exit 1
changes=$(ls "$OUT"/a/kalvex_"$version"_*.changes)
debs=$(cd "$OUT/a" && ls *.deb)
echo "== $(echo $debs)"
for deb in $debs; do
  dpkg-deb --field "$OUT/a/$deb" Package Version Architecture Depends Suggests | sed 's/^/   /'
done

# Reproducible: the same bytes from both folders.
for deb in $debs; do
  cmp -s "$OUT/a/$deb" "$OUT/b/$deb" || { echo "$deb differs between two builds of one source"; exit 1; }
done
echo "reproducible: both builds gave the same $(echo "$debs" | wc -w) packages"

# Debian's own checks.
dpkg-deb --field "$OUT/a/$(echo "$debs" | grep '^kalvex_')" Depends | grep -q 'libstdc++6' ||
  { echo "kxcalc and the programs should use the shared C++ runtime"; exit 1; }
dsc=$OUT/a/kalvex_$version.dsc
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  --tag-display-limit 0 "$dsc" "$changes"
overridden=$(lintian --pedantic --display-info --display-experimental --show-overrides "$dsc" "$changes" 2>/dev/null |
             grep -c '^O: ' || true)
echo "lintian: nothing at --pedantic on the source and the packages ($overridden tags overridden, each with its reason)"
unpacked=$(mktemp -d)
root=$(mktemp -d)
trap 'rm -rf "$unpacked" "$root"' EXIT
for deb in $debs; do dpkg -x "$OUT/a/$deb" "$unpacked"; done
metainfo=$(ls "$unpacked"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo"
bash tests/packaging/desktop_entry_test.sh "$unpacked/usr/share" "$unpacked/usr/share/kalvex/brayton.kx1"

# A clean root with a dpkg database of its own; the host's libraries serve
# the programs (their dependencies are not installed in the root).
chmod 0755 "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
empty=$(cd "$root" && find . ! -path './var/*' | sort)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
# The Python package's maintainer scripts byte-compile through the system's
# py3compile, which a root without a system cannot run: it is unpacked (its
# files in place, no script run), the others installed.
python_deb=$(for d in $debs; do case $d in python3-kalvex_*) echo "$d";; esac; done)
other_debs=$(for d in $debs; do case $d in python3-kalvex_*) ;; *) echo "$d";; esac; done)
"${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root -i $(for d in $other_debs; do echo "$OUT/a/$d"; done) \
  > "$OUT/dpkg-install.log" 2>&1 || { cat "$OUT/dpkg-install.log"; exit 1; }
if [ -n "$python_deb" ]; then
  "${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root --unpack "$OUT/a/$python_deb" \
    >> "$OUT/dpkg-install.log" 2>&1 || { cat "$OUT/dpkg-install.log"; exit 1; }
fi
bash scripts/try_installed.sh "$root/usr"
rm -f "$root"/var/lib/dpkg/info/python3-kalvex*.prerm "$root"/var/lib/dpkg/info/python3-kalvex*.postrm
"${as_root[@]}" dpkg --root="$root" --force-depends --force-not-root --purge \
  $(for d in $debs; do dpkg-deb --field "$OUT/a/$d" Package; done) \
  > "$OUT/dpkg-purge.log" 2>&1 || { cat "$OUT/dpkg-purge.log"; exit 1; }
left=$(cd "$root" && find . ! -path './var/*' | sort)
if [ "$left" != "$empty" ]; then
  diff <(echo "$empty") <(echo "$left") || true
  echo "the purge left files behind"
  exit 1
fi
leftover=$(cd "$root/var/lib/dpkg/info" && ls | grep -E '^(kalvex|python3-kalvex)' || true)
[ -z "$leftover" ] || { echo "dpkg still knows: $leftover"; exit 1; }
echo "installed with dpkg --root, used as a user would, purged: nothing left"
