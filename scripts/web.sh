#!/usr/bin/env bash
# make_tvr in a browser: builds the static site into build-web/site/ and
# serves it on localhost.
#   scripts/web.sh             install what is missing, build, serve on port 8000
#   scripts/web.sh build       install what is missing and build only
#   scripts/web.sh serve [PORT]  serve the built site (PORT 0: a free one)
# The site is plain files: copy build-web/site/ to any static host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps

setup() {
  ./scripts/install-deps.sh web
  # playwright-core for the browser tests and the benchmark, as pinned in
  # the lock file; it downloads no browser (Debian's chromium drives them).
  if [[ ! -d tests/browser/node_modules/playwright-core ]]; then
    (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

build() {
  # Debian's emscripten runs its JS optimiser under the system node, which
  # does not look in Debian's node module folder (acorn) by itself. Its
  # prebuilt, frozen cache is used as it is: nothing is written outside.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export EMCC_CORES=${EMCC_CORES:-2}
  ./scripts/build-web-deps.sh "$deps"
  # The deps prefix alone answers pkg-config and find_package (the top
  # CMakeLists.txt makes it so on every configure).
  emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DMAKE_TVR_WERROR=ON -DMAKE_TVR_WEB_DEPS="$deps" \
    ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} \
    >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
  cmake --build "$out" -j2
  echo "site: $out/site ($(du -sh "$out/site" | cut -f1))"
}

case ${1:-all} in
  build) setup; build ;;
  serve) exec node scripts/serve-web.js "$out/site" "${2:-8000}" ;;
  all) setup; build; exec node scripts/serve-web.js "$out/site" "${2:-8000}" ;;
  *) echo "usage: $0 [build|serve [PORT]]" >&2; exit 2 ;;
esac
