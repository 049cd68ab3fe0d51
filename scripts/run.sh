#!/usr/bin/env bash
# Builds make_tvr and starts it on the bundled sample sprite sheet in build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build
mkdir -p build/demo
if [ -x build/make_sample ]; then
  (cd build/demo && ../make_sample)
fi
cd build/demo
exec ../make_tvr
