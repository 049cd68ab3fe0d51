#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them; options are
# passed to every benchmark program, e.g. --benchmark_filter=LoadPcx.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
dir=build-bench
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMAKE_TVR_BENCH=ON -DMAKE_TVR_TESTS=OFF \
  > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
for program in "$dir"/bench/*_bench; do
  echo "== ${program##*/}"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
