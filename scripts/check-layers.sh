#!/usr/bin/env bash
# Checks every #include between the folders of src/ against the order of the
# layers written in docs/ARCHITECTURE.md: the fenced block under "## Layers",
# top to bottom, one layer a line; folders on one line separated by commas
# are siblings. A file may include its own folder and the folders of the
# lines below its own, nothing else. Each offending include is named with its
# file, line and the two folders; the check fails if there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
doc="$root/docs/ARCHITECTURE.md"
cd "$root/src"

# The layers: "folder rank" pairs, rank 1 at the top. A line's folders are
# what comes before its first run of two blanks.
layers=$(awk '
  /^## / { inside = ($0 == "## Layers"); next }
  inside && /^```/ { if (fenced) exit; fenced = 1; next }
  inside && fenced && NF {
    line = $0
    sub(/^[[:space:]]+/, "", line)
    sub(/[[:space:]][[:space:]].*$/, "", line)
    rank++
    n = split(line, names, /[[:space:]]*,[[:space:]]*/)
    for (i = 1; i <= n; i++) if (names[i] != "") print names[i], rank
  }' "$doc")
if [ -z "$layers" ]; then
  echo "check-layers: no layers found in the fenced block under \"## Layers\" in docs/ARCHITECTURE.md" >&2
  exit 1
fi

# Quoted includes are the project's; an include in angle brackets counts
# when its folder is one of the layers.
find . \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | LC_ALL=C sort |
  { xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' /dev/null || true; } |
  awk -v layers="$layers" '
    BEGIN {
      n = split(layers, pairs, "\n")
      for (i = 1; i <= n; i++) { split(pairs[i], p, " "); rank[p[1]] = p[2]; folders++ }
    }
    function folder(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "" }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      header = rest; sub(/^[^"<]*["<]/, "", header); sub(/[">].*$/, "", header)
      from = folder(file)
      to = header ~ /\// ? folder(header) : from
      if (to == from) next
      if (rest ~ /include[[:space:]]*</ && !(to in rank)) next
      where = "src/" file ":" line ": "
      if (!(from in rank)) {
        print where from " is not one of the layers in docs/ARCHITECTURE.md"; bad++
      } else if (!(to in rank)) {
        print where from " includes " to ", which is not one of the layers in docs/ARCHITECTURE.md"; bad++
      } else if (rank[to] == rank[from]) {
        print where from " includes " to ", its sibling (siblings include nothing of each other)"; bad++
      } else if (rank[to] < rank[from]) {
        print where from " includes " to ", which is above it"; bad++
      }
    }
    END {
      if (bad) { print "check-layers: " bad " include(s) against the layers of docs/ARCHITECTURE.md"; exit 1 }
      print "check-layers: every include goes to a layer below (" folders " folders)"
    }'
