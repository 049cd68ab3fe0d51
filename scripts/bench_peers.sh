#!/usr/bin/env bash
# make_tvr convert against its peers, as whole processes, in one go so that
# the ratios hold on a noisy machine: a 640x480 sheet cut into 1000 frames
# of 16x8 by make_tvr, by ImageMagick (convert -crop, into one MIFF file)
# and by a Pillow script (bench/pillow_crop.py, into one file). A peer that
# is not installed is named and left out. Peak memory comes from GNU time
# (package time), wall time from perf stat where it can count, else it is
# taken around the process; RUNS runs each (default 11).
#
#   scripts/bench_peers.sh [BUILD_DIR]     (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-bench}
runs=${RUNS:-11}
case $dir in
  /*) ;;
  *) dir="$(pwd)/$dir" ;;
esac
make_tvr="$dir/make_tvr"
make_sample="$dir/make_sample"
gnu_time=/usr/bin/time
if [ ! -x "$gnu_time" ]; then
  echo "peers: GNU time (/usr/bin/time, Debian package time) is missing; nothing measured"
  exit 0
fi
# In memory where there is a memory file system (WORK_DIR overrides): the
# disk's flush, which make_tvr waits for before it replaces a file and the
# peers never do, would otherwise be most of what is measured.
work_base=${WORK_DIR:-/dev/shm}
[ -d "$work_base" ] && [ -w "$work_base" ] || work_base=/tmp
work=$(mktemp -d "$work_base/make_tvr_peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$make_sample" > /dev/null)
sheet="$work/HERO.PCX"

# Wall time: perf stat's mean over RUNS runs where perf can count (it
# starts the process without a shell in between), else the median of RUNS
# runs timed around the process.
use_perf=0
if command -v perf > /dev/null && perf stat -r 1 /bin/true > /dev/null 2>&1; then use_perf=1; fi

# Prints the wall time (ms) and peak resident memory (MB) of a command, or
# "failed".
measure() {
  local times=() i start end time memory
  "$gnu_time" -f '%M' -o "$work/memory" "$@" > /dev/null 2>&1 || { echo failed; return; }
  memory=$(awk '{ print $1 / 1024 }' "$work/memory")
  if [ "$use_perf" = 1 ]; then
    time=$(perf stat -r "$runs" "$@" 2>&1 > /dev/null | awk '/seconds time elapsed/ { print $1 * 1000 }')
  else
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N)
      "$@" > /dev/null 2>&1 || { echo failed; return; }
      end=$(date +%s%N)
      times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 1e6 }')")
    done
    time=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$((runs / 2 + 1))p")
  fi
  printf '%.1f %.1f\n' "$time" "$memory"
}

declare -A result
how="median of $runs runs"
[ "$use_perf" = 1 ] && how="mean of $runs runs by perf stat"
echo "== peers: a 640x480 sheet into 1000 frames of 16x8, whole processes, $how, files in" \
  "$work_base ($(stat -f -c %T "$work_base"))"
floor=$(measure /bin/true)
echo "starting a process at all (/bin/true, measured the same way): ${floor% *} ms"
if "$make_tvr" convert "$sheet" --frame 16x8 --grid 40x25 -o "$work/out.tvr" -f > /dev/null 2>&1 &&
  [ -s "$work/out.tvr" ]; then
  result[make_tvr]=$(measure "$make_tvr" convert "$sheet" --frame 16x8 --grid 40x25 -o "$work/out.tvr" -f)
else
  echo "make_tvr convert: missing (this build has no working convert subcommand); nothing to compare"
  exit 0
fi

# The real ImageMagick, not a wrapper that may stand in front of it.
magick=""
for candidate in /usr/bin/convert /usr/bin/magick "$(command -v magick || true)" "$(command -v convert || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
    magick=$candidate
    break
  fi
done
if [ -n "$magick" ]; then
  # The same 1000 frames: the sheet's top 200 rows, cut into 16x8 tiles.
  result[ImageMagick]=$(measure "$magick" "$sheet" -crop 640x200+0+0 +repage -crop 16x8 +repage "$work/out.miff")
else
  echo "ImageMagick: missing (Debian package imagemagick)"
fi

python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" > /dev/null && "$candidate" -c 'import PIL' 2> /dev/null; then
    python=$(command -v "$candidate")
    break
  fi
done
if [ -n "$python" ]; then
  result[Pillow]=$(measure "$python" bench/pillow_crop.py "$sheet" "$work/out.raw" 16 8 40 25)
else
  echo "Pillow: missing (Debian package python3-pil)"
fi

read -r ours_time ours_memory <<< "${result[make_tvr]}"
printf '%-12s %10s %12s %14s %16s\n' "program" "wall ms" "peak MB" "time / ours" "memory / ours"
for program in make_tvr ImageMagick Pillow; do
  [ -n "${result[$program]:-}" ] || continue
  if [ "${result[$program]}" = failed ]; then
    echo "$program: failed"
    continue
  fi
  read -r time memory <<< "${result[$program]}"
  printf '%-12s %10s %12s %13.1fx %15.1fx\n' "$program" "$time" "$memory" \
    "$(awk -v a="$time" -v b="$ours_time" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    "$(awk -v a="$memory" -v b="$ours_memory" 'BEGIN { print (b > 0 ? a / b : 0) }')"
done
echo "budget: make_tvr at least 20x faster than each peer, and its peak memory below both"
