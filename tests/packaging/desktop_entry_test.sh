#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate; the document type makes a
# .kx1 file an application/x-kalvex-document that the entry opens, by its
# name and by its content (a document without its extension, for the desktop
# through shared-mime-info and for file(1) through the package's magic); a
# text file starting with the word Kalvex is not taken for one. The icons are PNG images
# of 48 and 128 pixels.
#   desktop_entry_test.sh SHARE_DIR DOCUMENT.kx1
set -euo pipefail
share=$1
document=$2
entry=$share/applications/kalvex.desktop
desktop-file-validate "$entry"
grep -qx 'MimeType=application/x-kalvex-document;' "$entry"
grep -qx 'Exec=kalvex %f' "$entry"
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/packages"
cp "$share/mime/packages/kalvex.xml" "$mime/packages/"
# (it notes that a folder outside XDG_DATA_DIRS is not searched: said only on failure)
update-mime-database "$mime" 2> "$mime.log" || { cat "$mime.log"; rm -f "$mime.log"; exit 1; }
rm -f "$mime.log"
grep -q '^[0-9]*:application/x-kalvex-document:\*\.kx1$' "$mime/globs2" || { cat "$mime/globs2"; exit 1; }
cp "$document" "$mime/diagram"
printf 'Kalvex is a program\n' > "$mime/notes"
# the desktop's view: GIO with this database alone ($mime/mime is $mime)
ln -s . "$mime/mime"
type_of() { XDG_DATA_HOME=$mime/none XDG_DATA_DIRS=$mime gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
said=$(type_of "$mime/diagram")
[ "$said" = application/x-kalvex-document ] || { echo "a document without its extension: $said"; exit 1; }
said=$(type_of "$mime/notes")
[ "$said" != application/x-kalvex-document ] || { echo "a text file is taken for a document"; exit 1; }
said=$(file -b --mime-type -m "$share/file/kalvex:/usr/share/misc/magic" "$mime/diagram")
[ "$said" = application/x-kalvex-document ] || { echo "file(1) with the package's magic: $said"; exit 1; }
said=$(file -b --mime-type -m "$share/file/kalvex:/usr/share/misc/magic" "$mime/notes")
[ "$said" = text/plain ] || { echo "file(1) on a text file: $said"; exit 1; }
for size in 48 128; do
  icon=$share/icons/hicolor/${size}x${size}/apps/kalvex.png
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || { file "$icon"; exit 1; }
done
echo "desktop entry, document type and icons ok"
