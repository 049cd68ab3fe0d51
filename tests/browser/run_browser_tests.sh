#!/usr/bin/env bash
# Runs the browser tests when there is something to test them on: the web
# build (scripts/web.sh build), node, playwright-core and chromium. Exit code
# 77 (skipped) names what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
[[ -f ${SITE:?}/make_tvr.wasm ]] || skip "no web build in $SITE (scripts/web.sh build)"
command -v node >/dev/null || skip "no node"
[[ -d $here/node_modules/playwright-core ]] || skip "no playwright-core (scripts/web.sh build installs it)"
command -v chromium >/dev/null || skip "no chromium"
cd "$here"
exec node --test --test-concurrency=1 "$here"/*.test.js
