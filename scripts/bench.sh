#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and runs them: info, view
# and unpack on 65 MB inputs (bench/file_commands.sh), the engine
# and the terminal front end (options are passed to both, e.g.
# --benchmark_filter=LoadPcx), then the whole program under a
# pseudo-terminal for its waits and key-to-screen times, with block symbols
# and with sixel images at 80x25, 160x50 and 320x100, and view's pace there
# at --fps 10 and 70, and the same in its window on a virtual X server
# (PROBE=0 skips that part), then make_tvr convert against ImageMagick,
# GraphicsMagick, Pillow and netpbm as whole processes
# (scripts/bench_peers.sh; PEERS=0 skips it; a peer that is not installed
# is named). Installs what it needs first (scripts/install-deps.sh bench).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh bench
dir=build-bench
mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DMAKE_TVR_BENCH=ON -DMAKE_TVR_TESTS=OFF -DMAKE_TVR_WERROR=ON \
  > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "${JOBS:-$(nproc)}" > "$dir/build.log" 2>&1 || { tail -60 "$dir/build.log"; exit 1; }
echo "== file_commands"
./bench/file_commands.sh "$dir/make_tvr"
for program in "$dir"/bench/*_bench; do
  echo "== ${program##*/}"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
done
if [ "${PROBE:-1}" != 0 ]; then
  echo "== latency_probe"
  for size in 80x25 160x50 320x100; do
    "$dir"/bench/latency_probe --size "$size"
    "$dir"/bench/latency_probe --size "$size" --sixel
  done
  echo "== view_probe"
  for size in 80x25 160x50 320x100; do
    for fps in 10 70; do
      "$dir"/bench/view_probe --size "$size" --fps "$fps"
    done
  done
  if [ -x "$dir"/bench/window_probe ]; then
    echo "== window_probe"
    tests/frontends/window/with_display.sh sh -c "'$dir/bench/window_probe' &&
      '$dir/bench/window_probe' --view --fps 10 && '$dir/bench/window_probe' --view --fps 70"
  fi
fi
if [ "${PEERS:-1}" != 0 ]; then
  ./scripts/bench_peers.sh "$dir"
fi
