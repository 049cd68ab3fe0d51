#!/usr/bin/env bash
# make_tvr convert against its peers on the same work, as whole processes: a
# 640x480 sheet (the bundled sample, as PCX and as a 4-bit PNG) cut into 1000
# frames of 16x8, the sheet's top 200 rows, by
#   make_tvr convert                      into one .tvr file
#   ImageMagick, GraphicsMagick           -crop into one MIFF file
#   Pillow (bench/pillow_crop.py)         every frame cropped, into one file
#   netpbm                                pcxtoppm/pngtopam | pamcut | pamdice, a file a frame
# with the files in memory (/dev/shm, MEMORY_DIR overrides) and on the disk
# (the build directory, DISK_DIR overrides). Every command runs in turn,
# round after round (RUNS rounds, default 21), by bench/peers_timing.py: the
# median wall time of each, its peak memory (GNU time, package time), and
# the ratios of this one run. A peer that is not installed is named and left out
# (scripts/install-deps.sh bench installs them all). Prints markdown tables,
# the README's as they are.
#
#   scripts/bench_peers.sh [BUILD_DIR]     (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${1:-build-bench}
runs=${RUNS:-21}
case $dir in
  /*) ;;
  *) dir="$root/$dir" ;;
esac
make_tvr="$dir/make_tvr"
[ -x "$make_tvr" ] && [ -x "$dir/make_sample" ] || { echo "peers: no make_tvr and make_sample in $dir"; exit 1; }

python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" > /dev/null; then
    python=$(command -v "$candidate")
    break
  fi
done
[ -n "$python" ] || { echo "peers: no python3 for bench/peers_timing.py; nothing measured"; exit 0; }
pillow=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" > /dev/null && "$candidate" -c 'import PIL' 2> /dev/null; then
    pillow=$(command -v "$candidate")
    break
  fi
done

# The real programs by their paths: a wrapper in front of them on PATH (as
# /usr/local/bin/convert can be) would be measured too.
magick=/usr/bin/convert
gm=/usr/bin/gm
"$magick" -version 2> /dev/null | grep -q ImageMagick || { magick=""; echo "ImageMagick: missing (Debian package imagemagick)"; }
"$gm" version 2> /dev/null | grep -q GraphicsMagick || { gm=""; echo "GraphicsMagick: missing (Debian package graphicsmagick)"; }
netpbm=1
for tool in pcxtoppm pngtopam pamcut pamdice; do
  command -v "$tool" > /dev/null || netpbm=0
done
[ "$netpbm" = 1 ] || echo "netpbm: missing (Debian package netpbm)"
[ -n "$pillow" ] || echo "Pillow: missing (Debian package python3-pil); no PNG sheet either"

memory_base=${MEMORY_DIR:-/dev/shm}
[ -d "$memory_base" ] && [ -w "$memory_base" ] || memory_base=/tmp
disk_base=${DISK_DIR:-$dir}
memory_work=$(mktemp -d "$memory_base/make_tvr_peers.XXXXXX")
disk_work=$(mktemp -d "$disk_base/make_tvr_peers.XXXXXX")
trap 'rm -rf "$memory_work" "$disk_work"' EXIT
for work in "$memory_work" "$disk_work"; do
  (cd "$work" && "$dir/make_sample" > /dev/null)
  if [ -n "$pillow" ]; then
    "$pillow" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2], bits=4)' \
      "$work/HERO.PCX" "$work/HERO.PNG"
  fi
  mkdir "$work/frames"
done

# Runs one place and kind; sets the results of each program in result[].
declare -A result
measure() {
  local work=$1 kind=$2 sheet=$1/HERO.$2 to_pnm
  [ "$kind" = PCX ] && to_pnm=pcxtoppm || to_pnm=pngtopam
  local commands=("true=/bin/true"
    "make_tvr=$make_tvr convert $sheet --frame 16x8 --grid 40x25 -o $work/out.tvr -f")
  [ "$work" = "$memory_work" ] && [ "$kind" = PCX ] && commands+=("version=$make_tvr --version")
  [ -n "$magick" ] && commands+=("ImageMagick=$magick $sheet -crop 640x200+0+0 +repage -crop 16x8 +repage $work/im.miff")
  [ -n "$gm" ] && commands+=("GraphicsMagick=$gm convert $sheet -crop 640x200+0+0 +repage -crop 16x8 +repage $work/gm.miff")
  [ -n "$pillow" ] && commands+=("Pillow=$pillow $root/bench/pillow_crop.py $sheet $work/out.raw 16 8 40 25")
  [ "$netpbm" = 1 ] && commands+=("netpbm=$to_pnm $sheet | pamcut -top 0 -height 200 | pamdice -width 16 -height 8 -outstem $work/frames/f")
  result=()
  local name time memory
  while read -r name time memory; do
    result[$name]="$time ${memory:-}"
  done < <("$python" "$root/bench/peers_timing.py" "$runs" "${commands[@]}")
}

# One table: the programs, their times and memory, the ratios to make_tvr's.
table() {
  local ours_time ours_memory program time memory
  read -r ours_time ours_memory <<< "${result[make_tvr]}"
  echo "| program | wall time (median) | peak memory | time / make_tvr's | memory / make_tvr's |"
  echo "|---|---|---|---|---|"
  for program in make_tvr ImageMagick GraphicsMagick Pillow netpbm; do
    [ -n "${result[$program]:-}" ] || continue
    read -r time memory <<< "${result[$program]}"
    if [ "$time" = failed ]; then
      echo "| $program | failed | | | |"
      continue
    fi
    awk -v p="$program" -v t="$time" -v m="$memory" -v ot="$ours_time" -v om="$ours_memory" \
      'BEGIN {
        if (m == "-" || om == "-") printf "| %s | %.1f ms | - | %.1fx | - |\n", p, t, t / ot
        else printf "| %s | %.1f ms | %.1f MB | %.1fx | %.1fx |\n", p, t, m, t / ot, m / om
      }'
  done
}

# The budgets of the run in memory, with what was measured.
declare -A memory_result
check() {
  awk -v what="$1" -v measured="$2" -v sign="$3" -v budget="$4" 'BEGIN {
    met = (sign == ">=") ? measured >= budget : measured <= budget
    printf "| %s | %s %s | %.2f | %s |\n", what, sign, budget, measured, met ? "met" : "not met"
  }'
}
ratio() {  # ratio A B: A's time over B's, of the last run
  local a b
  read -r a _ <<< "${result[$1]:-failed}"
  read -r b _ <<< "${result[$2]:-failed}"
  [ "$a" != failed ] && [ "$b" != failed ] || { echo 0; return; }
  awk -v a="$a" -v b="$b" 'BEGIN { print a / b }'
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
echo "Measured $(date -u +%Y-%m-%d) on $cpu, $(nproc) processors, load average $load at the start;"
echo "$runs rounds, every command once a round, medians; make_tvr $("$make_tvr" --version | cut -d' ' -f2)."
budget_lines=()
for place in memory disk; do
  [ "$place" = memory ] && work=$memory_work || work=$disk_work
  for kind in PCX PNG; do
    [ -f "$work/HERO.$kind" ] || continue
    measure "$work" "$kind"
    echo
    echo "$kind sheet, files $( [ "$place" = memory ] && echo "in memory" || echo "on the disk") ($(df --output=fstype "$work" | tail -1)):"
    echo
    table
    if [ "$place" = memory ]; then
      read -r floor _ <<< "${result[true]}"
      if [ "$kind" = PCX ]; then
        read -r version _ <<< "${result[version]}"
        echo
        echo "Starting a process at all (/bin/true): $floor ms; make_tvr --version: $version ms."
        budget_lines+=("$(check "convert of 1000 frames from PCX, times /bin/true's" "$(ratio make_tvr true)" "<=" 2.5)")
        budget_lines+=("$(check "make_tvr --version, times /bin/true's" "$(ratio version true)" "<=" 1.5)")
        budget_lines+=("$(check "ImageMagick's time over make_tvr's, PCX" "$(ratio ImageMagick make_tvr)" ">=" 40)")
        budget_lines+=("$(check "Pillow's time over make_tvr's, PCX" "$(ratio Pillow make_tvr)" ">=" 30)")
        budget_lines+=("$(check "netpbm's time over make_tvr's, PCX" "$(ratio netpbm make_tvr)" ">=" 5)")
      else
        budget_lines+=("$(check "convert of 1000 frames from PNG, times /bin/true's" "$(ratio make_tvr true)" "<=" 2.5)")
        budget_lines+=("$(check "ImageMagick's time over make_tvr's, PNG" "$(ratio ImageMagick make_tvr)" ">=" 25)")
        budget_lines+=("$(check "netpbm's time over make_tvr's, PNG" "$(ratio netpbm make_tvr)" ">=" 5)")
      fi
      read -r _ ours_memory <<< "${result[make_tvr]}"
      least=""
      for program in ImageMagick GraphicsMagick Pillow netpbm; do
        read -r time memory <<< "${result[$program]:-failed}"
        [ "$time" = failed ] || [ "$memory" = - ] && continue
        least=$(awk -v a="${least:-$memory}" -v b="$memory" 'BEGIN { print (b < a ? b : a) }')
      done
      [ -n "$least" ] && [ "$ours_memory" != - ] && budget_lines+=("$(check "make_tvr's peak memory over the least peer's, $kind" \
        "$(awk -v a="$ours_memory" -v b="$least" 'BEGIN { print a / b }')" "<=" 1)")
    fi
  done
done
echo
echo "Budgets (files in memory):"
echo
echo "| budget | wanted | measured | |"
echo "|---|---|---|---|"
printf '%s\n' "${budget_lines[@]}"
