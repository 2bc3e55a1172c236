#!/bin/sh
# The files a file manager opens with Corvida: for each extension, the MIME type the shared
# MIME database gives it (the system's types and Corvida's, as installed) is one the desktop
# entry claims, so xdg-open starts Corvida with the file.
#   check-file-types.sh SOURCE_DIR
set -eu
src=$1
command -v update-mime-database > /dev/null || { echo "shared-mime-info is not installed"; exit 77; }
system=/usr/share/mime/packages/freedesktop.org.xml
[ -r "$system" ] || { echo "no $system"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$system" "$src/data/desktop/corvida-mime.xml" "$work/mime/packages/"
update-mime-database "$work/mime" > /dev/null 2>&1
claimed=$(sed -n 's/^MimeType=//p' "$src/data/desktop/corvida.desktop" | tr ';' '\n')
failed=0
for ext in cpj cue toc vxr; do
  # globs2: weight:type:pattern; the heaviest pattern wins.
  type=$(awk -F: -v p="*.$ext" '$3 == p { print $1, $2 }' "$work/mime/globs2" | sort -rn |
    head -n 1 | cut -d' ' -f2)
  if [ -z "$type" ]; then
    echo "FAIL: .$ext has no MIME type"
    failed=1
  elif ! echo "$claimed" | grep -qx "$type"; then
    echo "FAIL: .$ext is $type, which the desktop entry does not claim"
    failed=1
  else
    echo ".$ext: $type"
  fi
done
grep -q '^Exec=corvida %[fFuU]' "$src/data/desktop/corvida.desktop" ||
  { echo "FAIL: the desktop entry does not pass the file to corvida"; failed=1; }
exit $failed
