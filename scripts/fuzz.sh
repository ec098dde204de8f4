#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (sanitizers on, the core library instrumented too), writes their
# seed corpus with fuzz_seeds and runs each target for the given number of seconds (default 60), starting
# from its seeds and the checked-in inputs of tests/fuzz/corpus/<target>/ (inputs that once broke it).
# New inputs, crashes and a log per target land in build-fuzz/fuzz-out/<target>/; the closing figures of
# every run are collected in build-fuzz/fuzz-out/summary.txt.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KW_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
shift || true
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/krumenwart-ccache}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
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
# Builds take turns with the other build folders of the machine (the lock of scripts/build.sh).
lock=${KW_BUILD_LOCK:-/tmp/kw-script-build.lock}
# KW_FUZZ_SKIP_BUILD=1 runs the targets as built last time (another campaign with the same binaries).
build_cmd=(cmake --build "$build" -j "${KW_JOBS:-2}" --target fuzz_seeds "${targets[@]}")
if [ "${KW_FUZZ_SKIP_BUILD:-0}" = 1 ]; then
  :
elif command -v flock >/dev/null 2>&1; then
  flock "$lock" "${build_cmd[@]}"
else
  "${build_cmd[@]}"
fi
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz_seeds" "$seeds"
mkdir -p "$build/fuzz-out"
summary="$build/fuzz-out/summary.txt"
status=0
for t in "${targets[@]}"; do
  out="$build/fuzz-out/$t"
  mkdir -p "$out/corpus" "$seeds/$t"
  dirs=("$out/corpus" "$seeds/$t")
  [ -d "$here/tests/fuzz/corpus/$t" ] && dirs+=("$here/tests/fuzz/corpus/$t")
  echo "== $t ($seconds s, Start: $(ls "$seeds/$t" | wc -l) Startdateien)"
  rc=0
  (cd "$out" && QT_QPA_PLATFORM=offscreen "$build/$t" -max_total_time="$seconds" -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$out/" "${dirs[@]}") >"$out/log.txt" 2>&1 || rc=$?
  # The last status line of libFuzzer (#runs, cov, ft, corp) and the executions of the run.
  last=$(grep -E '^#[0-9]+' "$out/log.txt" | tail -n 1 || true)
  execs=$(grep -E 'stat::number_of_executed_units' "$out/log.txt" | awk '{print $2}' || true)
  crash=$( (ls "$out" | grep -E '^(crash|leak|timeout|oom)-' || true) | wc -l)
  line="$t: rc=$rc execs=${execs:-?} crash_files=$crash corpus_files=$(ls "$out/corpus" | wc -l) | $last"
  echo "$line" | tee -a "$summary"
  if [ "$rc" -ne 0 ]; then
    echo "!! $t hat einen Fehler gefunden, Eingabe und Log in $out/" >&2
    status=1
  fi
done
exit $status
