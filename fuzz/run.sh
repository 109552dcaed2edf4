#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60)
# on its committed corpus, new inputs going to a scratch corpus beside it.
# Usage: fuzz/run.sh [SECONDS] [WORKERS]
#
# Any finding fails the run: a fuzz target that ends with a status other than
# 0, or any file it leaves in build-fuzz/findings-TARGET/ (crash-, timeout-,
# leak-, oom-, slow-unit-, whatever libFuzzer names it). Each such file is
# printed as the command that reproduces it. The findings folders are emptied
# at the start of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null
parallel=""
[ "$workers" -gt 1 ] && parallel="-workers=$workers -jobs=$workers"
# The lines of libFuzzer's output worth reading in a log of CI.
shown='^(#[0-9]+[[:space:]]+DONE|stat::|==.*ERROR|SUMMARY|FINDING|artifact|Job [0-9]+ exited)'
failed=0
for target in datafile session pipetable namesfile criteria; do
  work=build-fuzz/corpus-$target
  findings=build-fuzz/findings-$target
  log=build-fuzz/fuzz-$target.log
  mkdir -p "$work"
  rm -rf "$findings"
  mkdir -p "$findings"
  echo "== $target: ${seconds}s, $workers worker(s)"
  set +e
  # shellcheck disable=SC2086 # $parallel is zero or two options
  (cd build-fuzz/fuzz &&
    exec ./fuzz_$target -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
      -dict=../../fuzz/$target.dict $parallel -print_final_stats=1 -artifact_prefix=../../"$findings"/ \
      ../../"$work" ../../fuzz/corpus/$target) 2>&1 | tee "$log" | grep -E "$shown"
  status=${PIPESTATUS[0]}
  set -e
  mapfile -t found < <(find "$findings" -type f | sort)
  if [ "$status" -ne 0 ] || [ ${#found[@]} -gt 0 ]; then
    echo "fuzz_$target: a finding (exit status $status; the whole output is in $log)"
    for f in "${found[@]}"; do
      echo "  reproduce with: $PWD/build-fuzz/fuzz/fuzz_$target $PWD/$f"
    done
    [ ${#found[@]} -gt 0 ] || tail -n 20 "$log"
    failed=1
  fi
done
exit "$failed"
