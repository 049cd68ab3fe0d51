#!/usr/bin/env bash
# The Debian package as CPack makes it from the build: its name, its control
# fields (the libraries worked out from the binaries), exactly the files it
# should hold, stripped binaries; unpacked into a scratch folder, its
# make_tvr tells its version and converts the bundled sample to the golden
# file. lintian, where installed, finds no error and no warning.
#   package_test.sh BUILD_DIR MAKE_SAMPLE GOLDEN VERSION [sanitized]
set -u
build=$1
make_sample=$2
golden=$3
version=$4
sanitized=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# -B keeps CPack's staging and the package out of the build folder.
if ! (cd "$build" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1); then
  tail -n 20 "$scratch/cpack.log" >&2
  fail "cpack -G DEB failed"
  exit 1
fi
architecture=$(dpkg --print-architecture)
deb=$scratch/out/make_tvr_${version}_${architecture}.deb
if [ ! -f "$deb" ]; then
  fail "no $(basename "$deb"); CPack made: $(cd "$scratch/out" && ls ./*.deb 2>/dev/null)"
  exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = make-tvr ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# The C++ runtime is a dependency only of binaries that load it (not those
# of MAKE_TVR_LINK=static, which carry it, and whose make_tvr loads nothing
# beyond libspng, libm and the C library).
expected=(libc6 libncursesw6 libchafa0 libspng0)
if readelf -d "$build/make_tvr" | grep -q 'NEEDED.*libstdc++'; then expected+=(libstdc++6); fi
if grep -q '^MAKE_TVR_LINK:STRING=static$' "$build/CMakeCache.txt" && [ -z "$sanitized" ]; then
  needed=$(readelf -d "$build/make_tvr" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' | grep -v '^ld-' | sort | tr '\n' ' ')
  [ "$needed" = "libc.so.6 libm.so.6 libspng.so.0 " ] || fail "the static make_tvr loads $needed"
fi
for library in "${expected[@]}"; do
  [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
    fail "Depends leaves out $library: $depends"
done

# Exactly these files (folders aside), each where Debian looks for it.
window=
[ -x "$build/make_tvr-window" ] && window=yes
expected=(
  ./usr/bin/make_tvr
  ./usr/bin/make_tvr-terminal
  ${window:+./usr/bin/make_tvr-window}
  ./usr/share/man/man1/make_tvr.1.gz
  ./usr/share/man/man1/make_tvr-terminal.1.gz
  ./usr/share/man/man1/make_tvr-window.1.gz
  ./usr/share/bash-completion/completions/make_tvr
  ./usr/share/zsh/vendor-completions/_make_tvr
  ./usr/share/fish/vendor_completions.d/make_tvr.fish
  ./usr/share/doc/make-tvr/README.md
  ./usr/share/doc/make-tvr/changelog.gz
  ./usr/share/doc/make-tvr/copyright
)
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$listed" != "$wanted" ]; then
  fail "the package's files differ from those expected:"
  diff <(echo "$wanted") <(echo "$listed") >&2
fi
# The siblings' pages are links to the one page.
dpkg-deb -c "$deb" | grep -q 'make_tvr-terminal.1.gz -> make_tvr.1.gz' ||
  fail "make_tvr-terminal.1.gz is not a link to make_tvr.1.gz"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for binary in "$root"/usr/bin/*; do
  if readelf -S "$binary" | grep -Eq '\.(symtab|debug_info)'; then fail "$(basename "$binary") is not stripped"; fi
done
gzip -t "$root/usr/share/doc/make-tvr/changelog.gz" "$root/usr/share/man/man1/make_tvr.1.gz" ||
  fail "a compressed document does not decompress"
grep -q "^License: Expat" "$root/usr/share/doc/make-tvr/copyright" || fail "the copyright file names no licence"

# The unpacked program runs from where it was unpacked.
make_tvr=$root/usr/bin/make_tvr
said=$("$make_tvr" --version)
[ "$said" = "make_tvr $version" ] || fail "--version says '$said'"
said=$("$make_tvr" -V)
[ "$said" = "make_tvr $version" ] || fail "-V says '$said'"
work=$scratch/work
mkdir "$work"
(cd "$work" && "$make_sample" > /dev/null) || fail "make_sample failed"
if (cd "$work" && "$make_tvr" convert 2> "$scratch/convert.err"); then
  cmp -s "$work/HERO.tvr" "$golden" || fail "the unpacked make_tvr's HERO.tvr is not the golden file"
else
  fail "the unpacked make_tvr convert failed: $(cat "$scratch/convert.err")"
fi
(cd "$work" && "$make_tvr" convert HERO.PCX -o - | cmp -s - "$golden") ||
  fail "the unpacked make_tvr convert -o - does not give the golden file"
# Its terminal sibling is found beside it: view hands over to it, which
# then finds no terminal (rather than saying it is missing).
said=$(cd "$work" && "$make_tvr" view HERO.tvr < /dev/null 2>&1)
[[ $said != *missing* ]] || fail "make_tvr view: $said"

# cmake --install puts the same files under its prefix (the documents in
# share/doc/make-tvr), the binaries stripped unless the build is Debug.
prefix=$scratch/prefix
if cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1; then
  installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./|./usr/|' | sort)
  [ "$installed" = "$wanted" ] || { fail "cmake --install installs other files than the package:"; diff <(echo "$wanted") <(echo "$installed") >&2; }
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ "$build_type" != Debug ]; then
    for binary in "$prefix"/bin/*; do
      if readelf -S "$binary" | grep -Eq '\.(symtab|debug_info)'; then fail "cmake --install left $(basename "$binary") unstripped"; fi
    done
  fi
else
  tail -n 20 "$scratch/install.log" >&2
  fail "cmake --install failed"
fi

# lintian: no error and no warning; its remarks (I:) are shown.
if [ -n "$sanitized" ]; then
  echo "lintian is not run on a sanitizer build's package"
elif ! command -v lintian > /dev/null; then
  echo "lintian is not installed: the package is not checked by it (Debian: lintian)"
else
  lintian --tag-display-limit 0 --display-info "$deb" > "$scratch/lintian.log" 2>&1
  grep -E '^[EWI]: ' "$scratch/lintian.log"
  if grep -Eq '^[EW]: ' "$scratch/lintian.log"; then fail "lintian finds errors or warnings"; fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "the package $(basename "$deb") holds what it should and runs from where it is unpacked"
