#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those:
#   scripts/install-deps.sh run    what building and running make_tvr needs (the default)
#   scripts/install-deps.sh test   that, and the test tools: GoogleTest, Google Benchmark,
#                                  libvterm, clang with its fuzzing runtime, Xvfb and xdotool,
#                                  Pillow, lintian, zsh and fish
#   scripts/install-deps.sh bench  that, and the peers and tools of the benchmarks: ImageMagick,
#                                  GraphicsMagick, netpbm, hyperfine, valgrind (callgrind), perf
#   scripts/install-deps.sh pictures  what building needs, and what scripts/readme-pictures.sh
#                                  runs: Xvfb, xdotool, xterm, ImageMagick
#   scripts/install-deps.sh web    what the browser build and its tests need: emscripten,
#                                  node and npm, chromium, dpkg-dev for Debian's sources
set -euo pipefail
run_packages=(
  build-essential cmake pkg-config
  libncurses-dev libchafa-dev libglib2.0-dev libspng-dev libcli11-dev nlohmann-json3-dev
  # make_tvr preview: GIF through giflib, WebP through libwebp's animation encoder
  libgif-dev libwebp-dev
  # terminfo entries of the common terminals (foot, alacritty, kitty, ...)
  ncurses-term
  # make_tvr --window: SDL2, zlib for gzip'd console fonts, and console-data
  # for its code page 437 font (/usr/share/consolefonts/default8x16.psf.gz)
  libsdl2-dev zlib1g-dev console-data
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  # GNU time: the peak memory in the benchmarks' comparison with other tools
  time
  clang libclang-rt-dev
  # the window's tests: a virtual X server, keys typed through it, Xlib for
  # a close, a window manager to grant full screen
  xvfb xdotool libx11-dev openbox
  # the Debian package's checks (lintian, the man page read by man), and the
  # shells whose generated completions are parsed
  lintian man-db zsh fish
  # the preview's tests read its GIF and WebP back with a decoder of their own
  python3-pil
  # a common imaging tool's indexed PNG (its own palette order), read by colour
  imagemagick
)
bench_packages=(
  # the peers of scripts/bench_peers.sh (Pillow is among the test tools)
  imagemagick graphicsmagick netpbm
  # whole-process timings, instruction counts, the kernel's share
  hyperfine valgrind linux-perf
)
web_packages=(
  # emscripten from Debian (no SDK download); zlib and libspng for it are
  # built from Debian's source packages (dpkg-dev), CLI11 and nlohmann-json
  # are header-only; the font is console-data's
  emscripten dpkg-dev libcli11-dev nlohmann-json3-dev console-data
  # the browser tests and benchmark: node, chromium (npm below)
  nodejs chromium
)
# the README's pictures: the program on a virtual X server, in its window and
# in a terminal emulator, typed at and photographed
picture_packages=(xvfb xdotool xterm imagemagick)
case "${1:-run}" in
  run) packages=("${run_packages[@]}"); purpose="build and run make_tvr" ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}"); purpose="build, run and test make_tvr" ;;
  bench)
    packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}")
    purpose="build, test and benchmark make_tvr"
    ;;
  web)
    packages=("${web_packages[@]}"); purpose="build and test make_tvr's web page"
    # npm for playwright-core; a Node.js from elsewhere (NodeSource) brings
    # its own, which Debian's npm would conflict with.
    command -v npm >/dev/null || packages+=(npm)
    ;;
  pictures) packages=("${run_packages[@]}" "${picture_packages[@]}"); purpose="make the README's pictures" ;;
  *) echo "usage: $0 [run|test|bench|web|pictures]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  # One line before anything asks for a password: what, and what for.
  echo "To $purpose, installing the Debian packages missing here with apt-get${sudo_cmd:+ (through sudo)}: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
