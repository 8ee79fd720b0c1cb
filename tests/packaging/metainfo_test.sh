#!/usr/bin/env bash
# The AppStream metadata validates (without the network, pedantic hints
# included), is named by its ID, and launches the desktop entry that is
# installed beside it.
#   metainfo_test.sh METAINFO.xml DESKTOP_ENTRY
set -euo pipefail
metainfo=$1 entry=$2
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || { echo "$out"; exit 1; }
if grep -qE '^[EWIP]:' <<< "$out"; then echo "$out"; exit 1; fi
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || { echo "$metainfo is not named by its ID $id"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  { echo "the metadata does not launch $(basename "$entry")"; exit 1; }
echo "AppStream metadata $id valid"
