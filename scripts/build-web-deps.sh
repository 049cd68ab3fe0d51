#!/usr/bin/env bash
# The libraries make_tvr links, for WebAssembly, into PREFIX: zlib, libspng,
# giflib and libwebp built as static libraries from Debian's source packages (include/, lib/,
# lib/pkgconfig/), found through pkg-config like the native ones; and the
# header-only CLI11 and nlohmann-json copied from Debian's packages with their
# CMake files (share/cmake/), so that the web build never searches /usr.
# Run again, it rebuilds only a library whose version or flags changed.
#
#   scripts/build-web-deps.sh PREFIX
#
# Env: WEB_DEPS_CFLAGS (default -O2) are the compile flags of both libraries.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
mkdir -p "$1"
PREFIX=$(cd "$1" && pwd)
CFLAGS=${WEB_DEPS_CFLAGS:--O2}
# Debian's emscripten 3.1.6 runs its JS optimiser under the system node, which
# does not look in Debian's node module folder by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v emcc >/dev/null || { echo "emcc not found: apt-get install emscripten" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "dpkg-source not found: apt-get install dpkg-dev" >&2; exit 1; }

SRC="$PREFIX/src"
STAMPS="$PREFIX/.stamps"
mkdir -p "$SRC" "$STAMPS" "$PREFIX/include" "$PREFIX/lib/pkgconfig"

# apt-get source needs a deb-src line; Debian 12 images ship only deb lines.
ensure_deb_src() {
  if apt-cache showsrc zlib 2>/dev/null | grep -q '^Package: zlib'; then
    return
  fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "no deb-src entry for apt and not root: add one for bookworm and run apt-get update" >&2
    exit 1
  fi
  cat >/etc/apt/sources.list.d/debian-src.sources <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -q >/dev/null
}

# Unpacks the newest source version of $1 that the mirror serves into
# $SRC/$1-VERSION and prints that folder. Newer versions are tried first; a
# mirror may list a security update whose files it does not serve.
fetch_source() {
  local pkg=$1 ver dir
  for dir in "$SRC/$pkg"-*/; do
    if [[ -f "$dir/.unpacked" ]]; then
      echo "${dir%/}"
      return
    fi
  done
  ensure_deb_src
  local versions
  versions=$(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -u -V -r)
  [[ -n $versions ]] || { echo "apt knows no source package $pkg" >&2; exit 1; }
  local dl="$SRC/.download-$pkg"
  for ver in $versions; do
    rm -rf "$dl"
    mkdir -p "$dl"
    # The download folder belongs to root; apt's sandbox user could not write it.
    if (cd "$dl" && apt-get source -q --download-only -o APT::Sandbox::User=root "$pkg=$ver") >"$dl.log" 2>&1; then
      dir="$SRC/$pkg-${ver#*:}"
      rm -rf "$dir"
      dpkg-source -x "$dl"/*.dsc "$dir" >>"$dl.log" 2>&1
      rm -rf "$dl" "$dl.log"
      touch "$dir/.unpacked"
      echo "$dir"
      return
    fi
    echo "  $pkg=$ver not served, trying an older version" >&2
  done
  echo "could not download any source version of $pkg (log: $dl.log)" >&2
  exit 1
}

# Prints the stamp name a build of $1 from folder $2 leaves: it changes with the
# source version and the flags.
stamp_of() {
  echo "$STAMPS/$1-$(basename "$2")-$(echo "$CFLAGS" | md5sum | cut -c1-8)"
}

# Whether library $1 (stamp name) is already built from the source folder $2
# with these flags into PREFIX/lib/$3; if not, says so and forgets the old
# stamps of $1.
already_built() {
  local name=$1 dir=$2 lib=$3
  if [[ -f $(stamp_of "$name" "$dir") && -f $PREFIX/lib/$lib ]]; then
    echo "$name: up to date ($(basename "$dir"))"
    return 0
  fi
  echo "$name: building $(basename "$dir")"
  rm -f "$STAMPS/$name"-*
  return 1
}

build_zlib() {
  local dir version
  dir=$(fetch_source zlib)
  already_built zlib "$dir" libz.a && return
  compile_library "$dir" "adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c" libz.a -DHAVE_UNISTD_H
  cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$dir/zlib.h")
  write_pc zlib "zlib compression library" "$version" -lz
  touch "$(stamp_of zlib "$dir")"
}

build_spng() {
  local dir version
  dir=$(fetch_source libspng)
  already_built spng "$dir" libspng.a && return
  # wasm has none of the SIMD paths spng.c knows; saying so up front keeps its
  # build quiet.
  compile_library "$dir" spng/spng.c libspng.a -DSPNG_STATIC -DSPNG_DISABLE_OPT -I"$PREFIX/include"
  cp "$dir/spng/spng.h" "$PREFIX/include/"
  version=$(awk '/#define SPNG_VERSION_(MAJOR|MINOR|PATCH)/ {v = v (v ? "." : "") $3} END {print v}' "$dir/spng/spng.h")
  # zlib is a public requirement here, not a private one as in Debian's file:
  # CMake's pkg_check_modules reads no private fields, and with static
  # libraries only, a link without -lz leaves inflate undefined.
  write_pc spng "PNG decoding and encoding library" "$version" -lspng zlib -DSPNG_STATIC
  touch "$(stamp_of spng "$dir")"
}

# Writes PREFIX/lib/pkgconfig/$1.pc: name, description, version, libs, and
# optionally what it requires and compile flags beyond the include folder.
write_pc() {
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $2 (WebAssembly, static)
Version: $3
${5:+Requires: $5}
Libs: -L\${libdir} $4
Cflags: -I\${includedir}${6:+ $6}
EOF
}

# Compiles the C files $2 (relative to the source folder $1) into
# PREFIX/lib/$3 with the flags after, one compile per core.
compile_library() {
  local dir=$1 files=$2 lib=$3
  shift 3
  local obj="$dir/.wasm-obj" f
  rm -rf "$obj" && mkdir -p "$obj"
  for f in $files; do
    echo "emcc $CFLAGS $* -c $dir/$f -o $obj/$(echo "$f" | tr / _).o"
  done | xargs -P "${EMCC_CORES:-2}" -I{} sh -c '{}'
  rm -f "$PREFIX/lib/$lib"
  emar rcs "$PREFIX/lib/$lib" "$obj"/*.o
  rm -rf "$obj"
}

build_giflib() {
  local dir
  dir=$(fetch_source giflib)
  already_built giflib "$dir" libgif.a && return
  compile_library "$dir" "dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c" libgif.a
  cp "$dir/gif_lib.h" "$PREFIX/include/"
  local version
  version=$(awk '/#define GIFLIB_(MAJOR|MINOR|RELEASE)/ {v = v (v ? "." : "") $3} END {print v}' "$dir/gif_lib.h")
  write_pc libgif "GIF reading and writing" "$version" -lgif
  touch "$(stamp_of giflib "$dir")"
}

build_webp() {
  local dir
  dir=$(fetch_source libwebp)
  already_built webp "$dir" libwebpmux.a && return
  # wasm has none of the SIMD paths the dsp code looks for: the plain C
  # ones are built.
  local core mux
  core=$(cd "$dir" && ls src/dec/*.c src/enc/*.c src/dsp/*.c src/utils/*.c sharpyuv/*.c 2>/dev/null | tr '\n' ' ')
  mux=$(cd "$dir" && ls src/mux/*.c | tr '\n' ' ')
  compile_library "$dir" "$core" libwebp.a -I"$dir" -I"$dir/src"
  compile_library "$dir" "$mux" libwebpmux.a -I"$dir" -I"$dir/src"
  mkdir -p "$PREFIX/include/webp"
  cp "$dir"/src/webp/*.h "$PREFIX/include/webp/"
  local version
  version=$(sed -n 's/^AC_INIT(\[libwebp\], \[\([0-9.]*\)\].*/\1/p' "$dir/configure.ac")
  write_pc libwebp "WebP encoding and decoding" "${version:-0}" -lwebp
  write_pc libwebpmux "WebP container and animation" "${version:-0}" -lwebpmux libwebp
  touch "$(stamp_of webp "$dir")"
}

# Header-only: the host's headers are the same for wasm, but /usr/include
# itself must not be on the web build's include path (glibc's headers would
# come before emscripten's).
copy_headers() {
  local dir
  for dir in CLI nlohmann; do
    [[ -d /usr/include/$dir ]] || { echo "/usr/include/$dir missing: apt-get install libcli11-dev nlohmann-json3-dev" >&2; exit 1; }
    rm -rf "${PREFIX:?}/include/$dir" && cp -r "/usr/include/$dir" "$PREFIX/include/"
  done
  mkdir -p "$PREFIX/share/cmake"
  for dir in CLI11 nlohmann_json; do
    rm -rf "${PREFIX:?}/share/cmake/$dir" && cp -r "/usr/share/cmake/$dir" "$PREFIX/share/cmake/"
  done
}

start=$SECONDS
# libspng includes zlib.h from the prefix, so zlib comes first.
build_zlib
build_spng
build_giflib
build_webp
copy_headers
echo "web deps in $PREFIX ($((SECONDS - start)) s)"
