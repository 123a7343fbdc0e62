#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include of a project header points down the layers: a folder of src/
# may include its own headers and those of the folders before it below.
# Usage: include_layers_test.sh SOURCE_DIR
set -euo pipefail
src=$1/src
layers=(numeric state run input tables chem thermobar models stats report oxybar assemblages command shell python web)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "src/$folder is not in the list of layers" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$text")
    theirs=$(rank "$target")
    if [ "$theirs" -lt 0 ] || [ "$theirs" -gt "$own" ]; then
      echo "${file#"$1"/}:$line: src/$folder includes $target (a layer above it)" >&2
      status=1
    fi
  done < <(grep -rn '^#include "[^"]*/' "$dir" || true)
done
[ $status -eq 0 ] && echo "every include points down"
exit $status
