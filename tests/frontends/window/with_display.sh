#!/bin/sh
# Runs a command with a display of its own: a virtual X server on a free
# display number (Xvfb picks it and reports it once it is ready), stopped
# when the command ends. Large enough for a window at twice the PC's size.
set -u
if ! command -v Xvfb > /dev/null 2>&1; then
  echo "with_display.sh: Xvfb is missing (Debian: xvfb)" >&2
  exit 1
fi
work=$(mktemp -d)
# -noreset: without it the server resets whenever its last client leaves (a
# test's short probe of the display), and a program connecting in that moment
# is turned away.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/log" &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -rf "$work"' EXIT
tries=0
while [ ! -s "$work/display" ]; do
  if ! kill -0 "$server" 2> /dev/null || [ "$tries" -ge 200 ]; then
    echo "with_display.sh: Xvfb did not start" >&2
    cat "$work/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
