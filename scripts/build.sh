#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh [folder] [cmake options...]
# NV_BUILD_TARGETS="a b" builds only those targets (and what they need).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
# A compiler cache, where one is installed, makes rebuilds in other folders cheap.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${NV_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$root/$dir" --parallel "$(nproc)" "${targets[@]}"
