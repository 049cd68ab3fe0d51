#!/usr/bin/env bash
# docs/ARCHITECTURE.md names every file under src/, and names none that is
# not there, so that the map stays true as files come and go. A file is
# named by its path in backquotes, `src/DIR/NAME.EXT`, or with its header
# and source together as `src/DIR/NAME.*`. Every such path the map gives
# must match at least one file.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
doc="$root/docs/ARCHITECTURE.md"
cd "$root"

named=$(grep -o '`src/[^`[:space:]]*`' "$doc" | tr -d '`' | LC_ALL=C sort -u)
bad=0

# Every file of src/ is named, by itself or by its NAME.* pair.
while IFS= read -r file; do
  pair="${file%.*}.*"
  if ! grep -qxF -- "$file" <<<"$named" && ! grep -qxF -- "$pair" <<<"$named"; then
    echo "docs/ARCHITECTURE.md: no line names $file"
    bad=$((bad + 1))
  fi
done < <(find src -type f | LC_ALL=C sort)

# Every path named is there (a folder, a file, or a NAME.* pair).
while IFS= read -r path; do
  case "$path" in
    */) [ -d "$path" ] && continue ;;
    *'.*') compgen -G "$path" >/dev/null && continue ;;
    *) [ -e "$path" ] && continue ;;
  esac
  echo "docs/ARCHITECTURE.md: names $path, which is not in the tree"
  bad=$((bad + 1))
done <<<"$named"

if [ "$bad" -gt 0 ]; then
  echo "check_file_map: $bad place(s) where docs/ARCHITECTURE.md and src/ disagree"
  exit 1
fi
echo "check_file_map: docs/ARCHITECTURE.md names all $(find src -type f | wc -l) files of src/"
