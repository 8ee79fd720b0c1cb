#!/usr/bin/env bash
# Tries an installed Kalvex as a user who cannot write it, from a folder of
# its own, the programs started by name through PATH (and once through a
# relative link):
#   kxtutor 1                 lesson 1 plays headless to its end
#   kalvex --lesson 1         the live edition plays it and hands over
#   kxlesson --check FILE     the example lesson of lessons.md (as installed) compiles
#   kxcalc --version          the release
#   python3 -c 'import kalvex' the module, where it is installed
# and afterwards the installed tree is as it was, the working folder holds
# only what the runs were told to write, the user's own folder (HOME,
# XDG_RUNTIME_DIR) is empty again, and no kalvex-* folder was left in /tmp.
# Run as root, the programs run as user nobody (root may write anywhere);
# otherwise the tree is made read-only for the run. Every folder above
# PREFIX must be open to others.
#
#   bash scripts/try_installed.sh PREFIX        (an installation such as /usr, or an unpacked root plus /usr)
set -euo pipefail
PREFIX=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
mkdir -p "$work/cwd" "$work/home" "$work/run" "$work/links"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  chown nobody:nogroup "$work/cwd" "$work/home" "$work/run"
else
  chmod -R a-w "$PREFIX"
  trap 'chmod -R u+w "$PREFIX"; rm -rf "$work"' EXIT
fi
chmod 0700 "$work/run"
fail() { echo "$*"; for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "== $f"; tail -n 20 "$f"; }; done; exit 1; }
before=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)
# other programs make and remove folders in /tmp meanwhile: a name that goes while find looks is no failure
runner=$( [ ${#as_user[@]} -gt 0 ] && echo nobody || id -un )
tmp_before=$( (find /tmp -maxdepth 1 -name 'kalvex-*' -user "$runner" 2>/dev/null || true) | sort)
# The user's environment: a per-user runtime folder, no display, no sound.
run() {
  local name=$1; shift
  (cd "$work/cwd" && env -i PATH="$PREFIX/bin:/usr/bin:/bin" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
     KX_DISPLAY=headless CPU_COUNT=0 LANG=C.UTF-8 ${PYTHONPATH_FOR_RUN:+PYTHONPATH=$PYTHONPATH_FOR_RUN} \
     "${as_user[@]}" "$@" > "$work/$name.out" 2> "$work/$name.err")
}

run kxtutor kxtutor 1 || fail "kxtutor 1 failed"
if grep -q "Bad playback file" "$work/kxtutor.err" || [ -s "$work/kxtutor.out" ] ||
   [ "$(tail -n 1 "$work/kxtutor.err")" != "question: ! File Not Saved.  Quit? -> OK" ]; then
  fail "lesson 1 did not play to its end from $PREFIX"
fi
played="kxtutor 1"
# the live edition, where it is installed, through a relative link
if [ -e "$PREFIX/bin/kalvex" ]; then
  ln -s "$(realpath --relative-to="$work/links" "$PREFIX/bin/kalvex")" "$work/links/kalvex"
  run kalvex "$work/links/kalvex" --lesson 1 || fail "kalvex --lesson 1 failed"
  grep -q "Bad playback file\|can't register font" "$work/kalvex.err" "$work/kalvex.out" &&
    fail "kalvex --lesson 1 did not play from $PREFIX"
  grep -q "The recording has ended: the diagram is yours now." "$work/kalvex.err" ||
    fail "kalvex --lesson 1 did not hand the diagram over"
  played+=", kalvex --lesson 1 (by a relative link)"
fi
# a teacher's lesson: the example of the installed lessons.md, by name
if [ -e "$PREFIX/bin/kxlesson" ]; then
  guide=$PREFIX/share/doc/kalvex/lessons.md
  [ -f "$guide" ] || fail "no $guide"
  sed -n '/^```kxl$/,/^```$/p' "$guide" | sed '1d;$d' > "$work/cwd/compressor.kxl"
  [ -s "$work/cwd/compressor.kxl" ] || fail "no example lesson in $guide"
  run kxlesson kxlesson --check compressor.kxl || fail "kxlesson --check of the example failed"
  grep -q "^640x480: [0-9]* events" "$work/kxlesson.out" && grep -q "^640x350: [0-9]* events" "$work/kxlesson.out" ||
    fail "kxlesson --check did not play both displays"
  played+=", kxlesson --check"
fi
# root may write anywhere, the installation included: its temporary files
# must still go into its own folder (the lesson's Cut and Undo make one)
if [ ${#as_user[@]} -gt 0 ]; then
  mkdir -m 0700 "$work/rootrun"
  (cd "$work/cwd" && env -i PATH="$PREFIX/bin:/usr/bin:/bin" HOME="$work/home" XDG_RUNTIME_DIR="$work/rootrun" \
     KX_DISPLAY=headless CPU_COUNT=0 LANG=C.UTF-8 kxtutor 1 > "$work/root.out" 2> "$work/root.err") ||
    fail "kxtutor 1 as root failed"
  [ "$(tail -n 1 "$work/root.err")" = "question: ! File Not Saved.  Quit? -> OK" ] || fail "lesson 1 as root did not end"
  played+=", kxtutor 1 as root"
fi
run kxcalc kxcalc --version || fail "kxcalc --version failed"
version=$(cat "$work/kxcalc.out")
case "$version" in
  "kxcalc (Kalvex) "[0-9]*) ;;
  *) fail "kxcalc --version: $version" ;;
esac
module=$(ls -d "$PREFIX"/lib/python3/dist-packages 2>/dev/null || true)
if [ -n "$module" ] && [ -f "$module/kalvex/__init__.py" ]; then
  PYTHONPATH_FOR_RUN=$module run python /usr/bin/python3 -B -c 'import kalvex; d = kalvex.Document(); d.add_source().P = 1e5; print(kalvex.__version__)' ||
    fail "python3 -c 'import kalvex' failed"
  played+=", python3 import kalvex $(cat "$work/python.out")"
fi

after=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  fail "the programs wrote into their installation"
fi
left=$(cd "$work" && find cwd home run $( [ -d rootrun ] && echo rootrun ) -mindepth 1 ! -path cwd/compressor.kxl)
[ -z "$left" ] || fail "left behind: $left"
tmp_after=$( (find /tmp -maxdepth 1 -name 'kalvex-*' -user "$runner" 2>/dev/null || true) | sort)
[ "$tmp_before" = "$tmp_after" ] || fail "left in /tmp: $(comm -13 <(echo "$tmp_before") <(echo "$tmp_after"))"
echo "installed programs ok by name from another folder: $played; $version; as $runner, nothing written"
