#!/usr/bin/env bash
# Configures and builds into build/ (or $KW_BUILD_DIR); KW_TARGETS="a b" builds only those targets.
# Extra arguments go to cmake at configure time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_BUILD_DIR:-$here/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/krumenwart-ccache}
# Without these ccache refuses every file compiled with the precompiled header; base dir and
# no dir hash let build folders share one cache.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Several build folders on one small machine: builds take turns instead of thrashing.
lock=${KW_BUILD_LOCK:-/tmp/kw-script-build.lock}
if command -v flock >/dev/null 2>&1; then
  flock "$lock" cmake --build "$build" -j "${KW_JOBS:-2}" ${KW_TARGETS:+--target $KW_TARGETS}
else
  cmake --build "$build" -j "${KW_JOBS:-2}" ${KW_TARGETS:+--target $KW_TARGETS}
fi
