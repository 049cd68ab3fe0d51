#!/usr/bin/env bash
# Checks that the #include lines between the folders of src/ form no cycle:
# each folder is one library, and libraries may only use the ones below them.
# Prints the folders that take part in a cycle and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"
edges=$(
  find . -name '*.cpp' -o -name '*.h' | sed 's#^\./##' | sort | while read -r file; do
    from=$(dirname "$file")
    { grep -oE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" || true; } | sed -E 's/.*"([^"]+)"/\1/' |
      while read -r header; do
        case "$header" in
          */*) to=$(dirname "$header") ;;
          *) to=$from ;;
        esac
        if [ "$to" != "$from" ]; then echo "$from $to"; fi
      done
  done | sort -u
)
loops=$(mktemp)
trap 'rm -f "$loops"' EXIT
if ! order=$(printf '%s\n' "$edges" | tsort 2>"$loops") || [ -s "$loops" ]; then
  echo "check-layers: the includes between folders of src/ form a cycle:"
  grep -v 'input contains a loop' "$loops" | sed 's/^tsort: /  /'
  exit 1
fi
echo "check-layers: no cycle among $(printf '%s\n' "$order" | wc -l) folders"
