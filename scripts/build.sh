#!/usr/bin/env bash
# Configures and builds into build/ (or $KW_BUILD_DIR). Extra arguments go to cmake at configure time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/krumenwart-ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" -j "${KW_JOBS:-2}"
