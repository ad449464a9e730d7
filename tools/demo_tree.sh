#!/usr/bin/env bash
# Writes the demo base/ tree into a folder where someone may already have played it: every
# file of the demo is written anew, and whatever the game and the configurator wrote there
# stays (screenshots, recorded paths, console dumps, the logs, the first-run marker, the
# settings). The settings file is written only where there is none.
#   bash tools/demo_tree.sh <content builder> <folder>
# The files the demo wrote are listed in <folder>/.demo-files, so that a later run can remove
# those the demo no longer has without touching anyone else's.
set -euo pipefail
if [ "$#" -ne 2 ]; then
  echo "usage: bash tools/demo_tree.sh <content builder> <folder>" >&2
  exit 2
fi
builder="$1"
folder="${2%/}"
settings="base/settings/engine.cfg"
list="$folder/.demo-files"

mkdir -p "$folder"
# The demo is written beside the folder first, so that a builder that fails leaves the
# folder as it was.
fresh=$(mktemp -d "$folder.writing.XXXXXX")
trap 'rm -rf "$fresh"' EXIT
if ! out=$("$builder" "$fresh" 2>&1); then
  echo "$out" >&2
  echo "demo_tree: the content builder failed; $folder is unchanged" >&2
  exit 1
fi

kept=0
if [ -f "$folder/$settings" ]; then
  kept=1
  rm -f "$fresh/$settings"
fi

# Only files the demo itself wrote last time are removed, and only below base/.
if [ -f "$list" ]; then
  while IFS= read -r file; do
    case "$file" in
      base/*) ;;
      *) continue ;;
    esac
    case "/$file/" in
      */../*) continue ;;
    esac
    [ "$file" = "$settings" ] && continue
    rm -f -- "$folder/$file"
  done < "$list"
fi

cp -R "$fresh/." "$folder/"
(cd "$fresh" && find base -type f ! -path "$settings" | LC_ALL=C sort) > "$list"

if [ "$kept" -eq 1 ]; then
  echo "demo: kept your settings $folder/$settings (delete it and run play again for the demo's own)"
fi
