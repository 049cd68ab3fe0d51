#!/usr/bin/env bash
# Builds make_tvr (without the tests, so only what building and running needs is
# installed) and starts it on the bundled sample sprite sheet in build/demo;
# its arguments go to make_tvr (./scripts/run.sh --window).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
mkdir -p build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKE_TVR_WERROR=ON -DMAKE_TVR_TESTS=OFF \
  > build/configure.log 2>&1 || { cat build/configure.log; exit 1; }
cmake --build build -j "$(nproc)" --target make_tvr make_sample
mkdir -p build/demo
cd build/demo
# The sample is made once; settings edited in the demo folder are kept.
if [ ! -e HERO.PCX ] || [ ! -e make_tvr.cfg ]; then
  ../make_sample
fi
exec ../make_tvr "$@"
