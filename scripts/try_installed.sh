#!/usr/bin/env bash
# Tries an installed Kalvex as a user who cannot write it: from PREFIX (an
# installation such as /usr, or a root unpacked from the package plus /usr)
# lesson 1 plays headless to its end in kxtutor (and in kalvex where it is
# installed), kxcalc prints its version, and the installed tree is the same
# afterwards. Run as root, the programs run as
# user nobody (root may write anywhere); otherwise the tree is made
# read-only for the run. Every folder above PREFIX must be open to others.
#
#   bash scripts/try_installed.sh PREFIX
set -euo pipefail
PREFIX=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 1777 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  chmod -R a-w "$PREFIX"
  trap 'chmod -R u+w "$PREFIX"; rm -rf "$work"' EXIT
fi
before=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)
(cd "$work" && env -u XDG_RUNTIME_DIR TMPDIR="$work" KX_DISPLAY=headless CPU_COUNT=0 \
  "${as_user[@]}" "$PREFIX/bin/kxtutor" 1 > "$work/lesson.out" 2> "$work/lesson.err") || {
  echo "kxtutor 1 failed"; cat "$work/lesson.out" "$work/lesson.err"; exit 1; }
if grep -q "Bad playback file" "$work/lesson.err" || [ -s "$work/lesson.out" ] ||
   [ "$(tail -n 1 "$work/lesson.err")" != "question: ! File Not Saved.  Quit? -> OK" ]; then
  cat "$work/lesson.out" "$work/lesson.err"
  echo "lesson 1 did not play to its end from $PREFIX"
  exit 1
fi
# the live edition, where it is installed, plays the lesson and hands over
if [ -e "$PREFIX/bin/kalvex" ]; then
  (cd "$work" && env -u XDG_RUNTIME_DIR TMPDIR="$work" KX_DISPLAY=headless CPU_COUNT=0 \
    "${as_user[@]}" "$PREFIX/bin/kalvex" --lesson 1 > "$work/lesson.out" 2> "$work/lesson.err") || {
    echo "kalvex --lesson 1 failed"; cat "$work/lesson.out" "$work/lesson.err"; exit 1; }
  if grep -q "Bad playback file" "$work/lesson.err"; then
    cat "$work/lesson.err"; echo "kalvex --lesson 1 did not play from $PREFIX"; exit 1
  fi
fi
version=$(cd "$work" && "${as_user[@]}" "$PREFIX/bin/kxcalc" --version)
case "$version" in
  "kxcalc (Kalvex) v"*) ;;
  *) echo "kxcalc --version: $version"; exit 1 ;;
esac
after=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  echo "the programs wrote into their installation"
  exit 1
fi
leftover=$(find "$work" -mindepth 1 ! -name 'lesson.*')
[ -z "$leftover" ] || { echo "left behind: $leftover"; exit 1; }
echo "installed programs ok: lesson 1 played$( [ -e "$PREFIX/bin/kalvex" ] && echo " in kxtutor and kalvex"), $version; as $( [ ${#as_user[@]} -gt 0 ] && echo nobody || id -un ), nothing written"
