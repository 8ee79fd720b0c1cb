#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate; the document type makes a
# .kx1 file an application/x-kalvex-document that the entry opens; the icons
# are PNG images of 48 and 128 pixels.
#   desktop_entry_test.sh SHARE_DIR
set -euo pipefail
share=$1
entry=$share/applications/kalvex.desktop
desktop-file-validate "$entry"
grep -qx 'MimeType=application/x-kalvex-document;' "$entry"
grep -qx 'Exec=kalvex %f' "$entry"
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$share/mime/packages/kalvex.xml" "$mime/packages/"
update-mime-database "$mime"
grep -q '^[0-9]*:application/x-kalvex-document:\*\.kx1$' "$mime/globs2" || { cat "$mime/globs2"; exit 1; }
for size in 48 128; do
  icon=$share/icons/hicolor/${size}x${size}/apps/kalvex.png
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || { file "$icon"; exit 1; }
done
echo "desktop entry, document type and icons ok"
