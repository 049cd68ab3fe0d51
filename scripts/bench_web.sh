#!/usr/bin/env bash
# The page's speed and size (not a test: timings on shared machines are
# noisy): builds the site (scripts/web.sh build) and the native make_tvr,
# then measures in headless Chromium (bench/web_bench.js).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web.sh build >/dev/null
[[ -x build/make_tvr ]] || ./scripts/build.sh build >/dev/null
cmake --build build --target make_tvr -j2 >/dev/null
NODE_PATH=$PWD/tests/browser/node_modules exec node bench/web_bench.js build-web/site build/make_tvr
