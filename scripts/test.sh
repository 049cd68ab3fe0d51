#!/usr/bin/env bash
# Builds the normal and the sanitizer configuration and runs every test in
# both; before that, the fuzz targets over their corpora and for 20 seconds
# each (scripts/fuzz.sh; FUZZ_SECONDS=0 keeps it to the corpora).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
# The layers first: it takes a second and names any include against them.
./scripts/check-layers.sh
jobs=$(nproc)
./scripts/build.sh build
./scripts/build.sh build-asan -DMAKE_TVR_SANITIZE=ON
# The page in a browser (emscripten, chromium and playwright-core installed
# when missing): its tests (Browser.Page) run in ctest below, against the
# native build's make_tvr.
./scripts/web.sh build
# A short fuzz run keeps the whole command near three minutes; scripts/fuzz.sh
# alone fuzzes for a minute a target.
FUZZ_SECONDS=${FUZZ_SECONDS:-20} ./scripts/fuzz.sh
(cd build && ctest --output-on-failure -j "$jobs")
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs")
echo "All tests passed in both configurations."
