#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (sanitizers on, the core library instrumented too) and runs each
# for the given number of seconds (default 60). Crashes and their inputs land in build-fuzz/fuzz-out/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
shift || true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/krumenwart-ccache}
if ! command -v clang++ >/dev/null; then
  echo "clang++ fehlt (apt-get install clang)" >&2
  exit 2
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKW_FUZZ=ON -DKW_SANITIZE=ON -DKW_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link"
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j "${KW_JOBS:-2}" --target "${targets[@]}"
status=0
for t in "${targets[@]}"; do
  out="$build/fuzz-out/$t"
  mkdir -p "$out/corpus"
  echo "== $t ($seconds s)"
  if ! (cd "$out" && QT_QPA_PLATFORM=offscreen "$build/$t" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -artifact_prefix="$out/" corpus); then
    echo "!! $t hat einen Fehler gefunden, Eingabe in $out/" >&2
    status=1
  fi
done
exit $status
