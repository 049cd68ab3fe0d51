#!/usr/bin/env bash
# scripts/check-layers.sh on copies of the tree: the tree as it is passes;
# each copy with one include against the layers fails and names the file,
# the line and the two folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A copy of what the check reads: the script, src/ and the layers' document.
fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -R "$root/scripts" "$root/src" "$root/docs" "$work/tree/"
}

fresh_copy
if ! output=$("$work/tree/scripts/check-layers.sh" 2>&1); then
  echo "FAIL: the tree as it is: $output"
  failures=$((failures + 1))
fi

# file in src/ | the include added as its last line | what the message says
cases='pc/machine/vga.cpp|#include "program/textui/screen.h"|src/pc/machine/vga.cpp:LINE: pc/machine includes program/textui, which is above it
formats/sheet.cpp|#include "pc/runtime/host_files.h"|src/formats/sheet.cpp:LINE: formats includes pc/runtime, which is above it
program/conversion/pcx_loader.cpp|#include "program/driver.h"|src/program/conversion/pcx_loader.cpp:LINE: program/conversion includes program, which is above it
frontends/terminal/input.cpp|#include "frontends/window/window.h"|src/frontends/terminal/input.cpp:LINE: frontends/terminal includes frontends/window, its sibling
frontends/headless/headless.h|#include <frontends/scripted/scripted.h>|src/frontends/headless/headless.h:LINE: frontends/headless includes frontends/scripted, its sibling
program/driver.cpp|#include "tools/helper.h"|src/program/driver.cpp:LINE: program includes tools, which is not one of the layers
extras/extra.cpp|#include "formats/types.h"|src/extras/extra.cpp:LINE: extras is not one of the layers'
while IFS='|' read -r file include expected; do
  fresh_copy
  mkdir -p "$(dirname "$work/tree/src/$file")"
  printf '%s\n' "$include" >> "$work/tree/src/$file"
  line=$(wc -l < "$work/tree/src/$file" | tr -d ' ')
  expected=${expected/LINE/$line}
  if output=$("$work/tree/scripts/check-layers.sh" 2>&1); then
    echo "FAIL: $file with $include passed: $output"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<< "$output"; then
    echo "FAIL: $file with $include: expected \"$expected\" in: $output"
    failures=$((failures + 1))
  fi
done <<< "$cases"

# The order comes from the document: with program/textui moved to the top,
# the same tree fails.
fresh_copy
awk '/^## Layers$/ { layers = 1 }
  /^program\/textui / { next }
  { print }
  layers && /^```/ && !moved { print "program/textui           moved to the top"; moved = 1 }' \
  "$root/docs/ARCHITECTURE.md" > "$work/tree/docs/ARCHITECTURE.md"
if output=$("$work/tree/scripts/check-layers.sh" 2>&1) || ! grep -qE "src/program/[^:]+:[0-9]+: program includes program/textui, which is above it" <<< "$output"; then
  echo "FAIL: program/textui at the top of the layers: $output"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check_layers_test: the tree passes; every wrong include is named"
