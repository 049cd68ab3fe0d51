#!/usr/bin/env bash
# Makes the README's pictures from the program itself, so that they stay
# true when its look changes:
#   docs/pictures/hero.gif               the bundled sample's animation (make_tvr preview)
#   docs/pictures/window-menu.png        the settings menu in the window (make_tvr --window)
#   docs/pictures/window-capture.png     a capture in progress there, the third frame outlined
#   docs/pictures/terminal-menu.png      the same two in a terminal (xterm, 80x25)
#   docs/pictures/terminal-capture.png
# To refresh them after a change to the look: build, run this, commit
# docs/pictures/.
#   scripts/readme-pictures.sh [BUILD_DIR]      (default: build)
# It runs the program on a virtual X server of its own (Xvfb), types with
# xdotool and takes each picture with ImageMagick's import once the screen
# has stopped changing; the packages: scripts/install-deps.sh pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(pwd)/docs/pictures
for tool in Xvfb xdotool import convert xterm; do
  command -v "$tool" > /dev/null || { echo "readme-pictures.sh: $tool is missing (scripts/install-deps.sh pictures)" >&2; exit 1; }
done
for binary in make_tvr make_tvr-terminal make_tvr-window make_sample; do
  [ -x "$build/$binary" ] || { echo "readme-pictures.sh: $build/$binary is not built" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
server=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2> /dev/null && wait "$program" 2> /dev/null
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The sample, converted as the menu would, and its animation at 4x.
mkdir "$work/gif"
(cd "$work/gif" && "$build/make_sample" > /dev/null && "$build/make_tvr" convert)
"$build/make_tvr" preview "$work/gif/HERO.tvr" -o "$out/hero.gif" --scale 4 -f > /dev/null

# A screen the size of one window of 640x480, so the window opens at 1x.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
server=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

# The window id of the first window named like $1, waited for.
find_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Takes window $1 into $2 once two looks a little apart agree (at most 10 s).
# A blinking cursor gives two looks in turn: of those seen over a second,
# the same one is kept every time (the least by checksum), so that a run
# with nothing changed leaves the pictures as they were.
take() {
  local previous="" now
  for _ in $(seq 40); do
    import -window "$1" "$work/look.png"
    now=$(convert "$work/look.png" rgb:- | md5sum | cut -c1-32)
    [ "$now" = "$previous" ] && break
    previous=$now
    sleep 0.25
  done
  [ "$now" = "$previous" ] || { echo "readme-pictures.sh: the screen never settled for $2" >&2; exit 1; }
  local best=$now
  cp "$work/look.png" "$work/best.png"
  for _ in $(seq 12); do
    sleep 0.05
    import -window "$1" "$work/look.png"
    now=$(convert "$work/look.png" rgb:- | md5sum | cut -c1-32)
    if [[ "$now" < "$best" ]]; then
      best=$now
      cp "$work/look.png" "$work/best.png"
    fi
  done
  convert "$work/best.png" -strip "$2"
}

# Drives a run in directory $1 of window $2: the menu, then a capture with
# the third frame outlined; pictures named $3-menu.png and $3-capture.png.
drive() {
  local window=$2
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key --delay 50 space            # past the title
  sleep 0.5
  take "$window" "$out/$3-menu.png"
  for _ in $(seq 16); do xdotool key --delay 20 Down; done
  xdotool key Return                      # CONVERT TAVREL
  sleep 0.5
  xdotool key --delay 300 space space     # the first two frames taken
  take "$window" "$out/$3-capture.png"
}

mkdir "$work/window"
(cd "$work/window" && "$build/make_sample" > /dev/null)
(cd "$work/window" && exec "$build/make_tvr" --window) > /dev/null 2>&1 &
program=$!
drive "$work/window" "$(find_window '^make_tvr$')" window
kill "$program"; wait "$program" 2> /dev/null || true; program=

mkdir "$work/terminal"
(cd "$work/terminal" && "$build/make_sample" > /dev/null)
LC_ALL=C.UTF-8 xterm -T make_tvr-picture -geometry 80x25 -tn xterm-256color -u8 -fa 'DejaVu Sans Mono' -fs 9 \
  -bg black -fg grey -xrm 'XTerm*cursorBlink: false' -e sh -c "cd '$work/terminal' && exec '$build/make_tvr'" &
program=$!
drive "$work/terminal" "$(find_window '^make_tvr-picture$')" terminal
kill "$program"; wait "$program" 2> /dev/null || true; program=

du -ch "$out"/* | tail -n 1
