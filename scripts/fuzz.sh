#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) in build-fuzz, runs each over its seed
# corpus in fuzz/corpus/<name>/ as a regression check, then fuzzes each for
# FUZZ_SECONDS (default 60; 0 skips it) into a scratch copy of the corpus.
# A finding is kept under build-fuzz/findings/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
mkdir -p build-fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKE_TVR_FUZZ=ON \
  -DMAKE_TVR_TESTS=OFF -DMAKE_TVR_WERROR=ON >build-fuzz/configure.log 2>&1 || { cat build-fuzz/configure.log; exit 1; }
cmake --build build-fuzz -j "$(nproc)" --target fuzz >build-fuzz/build.log 2>&1 || {
  tail -60 build-fuzz/build.log; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
findings=$root/build-fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
for target in "$root"/build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus=$root/fuzz/corpus/$name
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz $name: no seed corpus in fuzz/corpus/$name"; failed=$((failed + 1)); continue
  fi
  # Longer inputs where the decoder reads its file in blocks.
  max_len=4096
  [ "$name" = pcx ] && max_len=24000
  [ "$name" = font ] && max_len=12000
  log=$scratch/$name.log
  if ! "$target" "$corpus"/* >"$log" 2>&1; then
    echo "fuzz $name: a seed input fails:"; tail -40 "$log"; failed=$((failed + 1)); continue
  fi
  echo "fuzz $name: $(ls "$corpus" | wc -l) seed inputs pass"
  [ "$seconds" -gt 0 ] || { passed=$((passed + 1)); continue; }
  mkdir -p "$scratch/$name"
  cp "$corpus"/* "$scratch/$name"/
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$scratch/$name" >"$log" 2>&1; then
    echo "fuzz $name: found a failing input (kept in build-fuzz/findings/):"; tail -60 "$log"; failed=$((failed + 1)); continue
  fi
  echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds}s, nothing found"
  passed=$((passed + 1))
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
