#!/usr/bin/env bash
# The picture of an nv820 records report in the user guide: a day of two
# stations' records (tests/tools/records_demo), nv820 records --report, and
# Debian's chromium, headless, drawing the page.
#   records-report.sh [picture.png]   (default docs/records-report.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
picture=$(realpath -m "${1:-$root/docs/records-report.png}")
"$root/scripts/install-packages.sh" chromium
NV_BUILD_TARGETS="nv820 records_demo" "$root/scripts/build.sh" build >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/tests/records_demo" "$work/records.sqlite"
"$root/build/src/cli/nv820" --records "$work/records.sqlite" records --since 2026-12-13 --until 2026-12-14 \
  --report "$work/report.html"
chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --window-size=1150,1500 \
  --screenshot="$picture" "file://$work/report.html" 2>/dev/null
echo "$picture"
