#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60)
# on its committed corpus, new inputs going to a scratch corpus beside it.
# Usage: fuzz/run.sh [SECONDS] [WORKERS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
CXX=clang++ cmake -S . -B build-fuzz -DGRAVO_FUZZ=ON -DGRAVO_WERROR=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzz_datafile fuzz_session >/dev/null
parallel=""
[ "$workers" -gt 1 ] && parallel="-workers=$workers -jobs=$workers"
for target in datafile session; do
  work=build-fuzz/corpus-$target
  mkdir -p "$work"
  echo "== $target: ${seconds}s, $workers worker(s)"
  (cd build-fuzz/fuzz &&
    ./fuzz_$target -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
      -dict=../../fuzz/$target.dict $parallel -print_final_stats=1 \
      ../../"$work" ../../fuzz/corpus/$target 2>&1 | grep -E "^(#[0-9]+.*DONE|stat::|==.*ERROR|SUMMARY|FINDING|artifact)" || true)
  if ls build-fuzz/fuzz/crash-* build-fuzz/fuzz/timeout-* build-fuzz/fuzz/leak-* >/dev/null 2>&1; then
    echo "fuzz_$target found a fault: see build-fuzz/fuzz/"
    exit 1
  fi
done
