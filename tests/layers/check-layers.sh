#!/bin/sh
# The core's folders form layers, listed from the top down; a folder includes only its own
# headers and those of the folders listed after it. Prints every include that points up (or
# at a folder not in the list) and fails when there is one.
set -eu
core="$1"
layers="startup vcdimager recording stills chapters iso model exec settings platform base"

bad=0
for dir in "$core"/*/; do
  folder=$(basename "$dir")
  below=""
  found=0
  for layer in $layers; do
    if [ "$found" = 1 ]; then below="$below $layer"; fi
    if [ "$layer" = "$folder" ]; then found=1; fi
  done
  if [ "$found" = 0 ]; then
    echo "src/core/$folder is no layer of the core: add it to the list in $0"
    bad=1
    continue
  fi
  for file in "$dir"*.h "$dir"*.cpp; do
    [ -f "$file" ] || continue
    for used in $(sed -n 's/^#include "\([a-z]*\)\/.*/\1/p' "$file" | sort -u); do
      case " $folder $below " in
        *" $used "*) ;;
        *)
          echo "${file#"$core"/} includes $used/, a layer above src/core/$folder"
          bad=1
          ;;
      esac
    done
  done
done
exit $bad
