#!/usr/bin/env bash
# Configures and builds into build/ (or $KELVANE_BUILD_DIR) with Ninja. Extra arguments go to cmake;
# $KELVANE_TARGETS, when set, names the only targets to build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KELVANE_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
targets=()
for target in ${KELVANE_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
