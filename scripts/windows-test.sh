#!/usr/bin/env bash
# Proves the Windows program under Wine:
#   windows-test.sh core   the core's test programs (.exe) against Wine's own
#                          system calls, the serial backend against the Linux
#                          nv820-sim on a COM port (fast: no Qt; CI runs it)
#   windows-test.sh gui    the zip's nv820-zeda.exe under Xvfb driven through
#                          Link, Read, Write and Reset against nv820-sim
#   windows-test.sh        both
# The native build (build/) supplies nv820-sim.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
# shellcheck source=scripts/wine-env.sh
. "$root/scripts/wine-env.sh"

stage() { echo "== windows-test: $*"; }

scratch=$(mktemp -d /tmp/nv820-windows-test.XXXXXX)
cleanup() {
  unit_stop
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

test_core() {
  "$root/scripts/windows-build.sh" core
  stage "Wine prefix"
  wine_prepare "$root/build-windows-core/wine"
  stage "nv820-sim on COM12, one that falls silent at its fourth request on COM13, and two whose line goes away (an adapter pulled out) on COM14 and COM15"
  unit_start COM12 "$scratch" --no-pacing
  unit_start COM13 "$scratch" --no-pacing --silent-from 4
  # After the erase and the configuration block: the Write's read-back finds no port.
  unit_start COM14 "$scratch" --no-pacing --vanish-after 3
  unit_start COM15 "$scratch" --no-pacing --vanish-after 3
  stage "core tests as .exe under Wine"
  NV_TEST_SERIAL_PORT=COM12 NV_TEST_SILENT_UNIT_PORT=COM13 NV_TEST_VANISHING_UNIT_PORT=COM14 \
    NV_TEST_VANISHING_CLI_PORT=COM15 \
    ctest --test-dir "$root/build-windows-core" --output-on-failure --timeout 300 ${NV_CTEST_ARGS:-}
  unit_stop
}

case $what in
  core) test_core ;;
  gui) "$root/scripts/windows-gui-test.sh" ;;
  all) test_core; "$root/scripts/windows-gui-test.sh" ;;
  *) echo "usage: $0 [core|gui]" >&2; exit 2 ;;
esac
