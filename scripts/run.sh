#!/usr/bin/env bash
# Sets up, builds and starts the tool. A simulated unit is attached to COM 1
# (when the simulator is built), so Link, Read and Write work at once.
# Only the two programs it starts are built: the tests are test.sh's business.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# Said before the build, not after minutes of it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "nv820-zeda needs a display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  echo "Run it under a virtual one (set-up has installed it): xvfb-run -a $0" >&2
  exit 1
fi

NV_BUILD_TARGETS="nv820-zeda nv820-sim" "$root/scripts/build.sh" build

sim_pid=
if [ -x "$root/build/src/sim/nv820-sim" ]; then
  "$root/build/src/sim/nv820-sim" --port COM1 &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
  sleep 0.5
fi

cd "$root"
"$root/build/src/shell/nv820-zeda" "$@"
