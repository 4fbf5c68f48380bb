#!/usr/bin/env bash
# Sets up, builds and runs every test headless: once as built for use, once
# cross-built for Windows under Wine (the core, without Qt), once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

"$root/scripts/build.sh" build
(cd "$root/build" && ctest --output-on-failure --timeout 300 -j2)

if [ "${NV_SKIP_WINDOWS:-0}" != 1 ]; then
  "$root/scripts/windows-test.sh" core
fi

if [ "${NV_SKIP_SANITIZERS:-0}" != 1 ]; then
  "$root/scripts/build.sh" build-asan -DNV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$root/build-asan" && ctest --output-on-failure --timeout 600 -j2)
fi
