#!/usr/bin/env bash
# A program's --help and its man page name the same options: every option
# --help prints is in the page, and every option the page names is in
# --help.
#   help_agrees_test.sh PROGRAM PAGE.1.gz
set -euo pipefail
options() {
  # "-o", "--report", "--no-calc" ... not inside words such as "ideal-gas"
  grep -oE -- '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed -E 's/^[^-]+//' | sort -u
}
help=$("$1" --help | options)
page=$(zcat "$2" | groff -man -Tascii -rLL=300n -rHY=0 -P-cbou 2>/dev/null | options)
[ -n "$help" ] || { echo "$1 --help names no option"; exit 1; }
if [ "$help" != "$page" ]; then
  echo "options of $(basename "$1") --help (<) and of $(basename "$2") (>) differ:"
  diff <(echo "$help") <(echo "$page") || true
  exit 1
fi
echo "$(echo "$help" | wc -l) options agree"
