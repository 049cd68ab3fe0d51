#!/usr/bin/env bash
# Builds make_tvr (without the tests, so only what building and running needs is
# installed) and starts it on the bundled sample sprite sheet in build/demo;
# its arguments go to make_tvr (./scripts/run.sh --window). The build shows as
# one line of progress; its whole output is in build/build.log, and the last
# lines of it are shown when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
mkdir -p build
log=build/build.log
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAKE_TVR_WERROR=ON -DMAKE_TVR_TESTS=OFF \
  > build/configure.log 2>&1 || { cat build/configure.log; exit 1; }

# The build's "[ 42%]" (make) or "[12/80]" (ninja) lines as one line that
# rewrites itself on a terminal; elsewhere a line at the start and the end.
show_progress() {
  local line shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log"
    if [ -t 1 ]; then
      if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
        shown="${BASH_REMATCH[1]}%"
      elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
        shown="$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))%"
      fi
      [ -n "$shown" ] && printf '\rBuilding make_tvr: %4s' "$shown"
    fi
  done
}
: > "$log"
[ -t 1 ] || echo "Building make_tvr (the output goes to $log)"
set +e
cmake --build build -j "$(nproc)" --target make_tvr make_sample 2>&1 | show_progress
status=${PIPESTATUS[0]}
set -e
[ -t 1 ] && printf '\r\033[K'
if [ "$status" -ne 0 ]; then
  echo "The build failed; its last lines (the whole of it is in $log):"
  tail -n 25 "$log"
  exit "$status"
fi
echo "Built build/make_tvr; starting it in build/demo."
mkdir -p build/demo
cd build/demo
# The sample is made once; settings edited in the demo folder are kept.
if [ ! -e HERO.PCX ] || [ ! -e make_tvr.cfg ]; then
  ../make_sample
fi
exec ../make_tvr "$@"
