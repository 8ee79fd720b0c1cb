#!/usr/bin/env bash
# Every man page the build made renders without a warning from groff -ww or
# man --warnings.
#   man_pages_test.sh MAN1_DIR
set -euo pipefail
status=0
for page in "$1"/*.1.gz; do
  warnings=$( { zcat "$page" | groff -ww -man -z; } 2>&1)
  warnings+=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$(basename "$page"):"
    echo "$warnings"
    status=1
  fi
done
exit $status
