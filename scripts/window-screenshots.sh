#!/usr/bin/env bash
# Pictures of every page of the main window, and their comparison:
#   window-screenshots.sh take <folder>      build and save every page, at design size and 1.5x
#   window-screenshots.sh compare <a> <b>    exit 0 only if both sets hold the same pictures, pixel for pixel
# Offscreen rendering with the fonts fontconfig finds, so two sets are
# comparable when taken on the same machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
take)
  [ $# -eq 2 ] || { echo "usage: $0 take <folder>" >&2; exit 2; }
  NV_BUILD_TARGETS=window_screenshots "$root/scripts/build.sh" build >/dev/null
  QT_QPA_PLATFORM=offscreen "$root/build/tests/window_screenshots" "$2"
  ;;
compare)
  [ $# -eq 3 ] || { echo "usage: $0 compare <a> <b>" >&2; exit 2; }
  status=0
  for a in "$2"/*.png; do
    name=$(basename "$a")
    b="$3/$name"
    if [ ! -f "$b" ]; then echo "$name: missing in $3"; status=1; continue; fi
    # ImageMagick prints the count of differing pixels on stderr.
    differing=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    if [ "$differing" = "0" ]; then echo "$name: identical"; else echo "$name: $differing pixels differ"; status=1; fi
  done
  for b in "$3"/*.png; do [ -f "$2/$(basename "$b")" ] || { echo "$(basename "$b"): missing in $2"; status=1; }; done
  exit $status
  ;;
*)
  echo "usage: $0 take <folder> | compare <a> <b>" >&2; exit 2
  ;;
esac
