#!/usr/bin/env bash
# info, view and unpack on 65 MB inputs: wall time and peak memory of the
# whole process (GNU time), against the budget of 1 s and twice the file
# plus 20 MB. bench/file_commands.sh [make_tvr]
set -euo pipefail
program=$(realpath "${1:-build/make_tvr}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# 65 MB of zeros: read as frames of 1x1 until the 1001st is refused.
head -c 65000000 /dev/zero > zeros.tvr
# The largest file of the format: 1000 frames of 16x8191, blocks of 65534 bytes.
{ printf '\x0f\x00\xfe\x1f'; head -c 65530 /dev/zero; } > block
for i in $(seq 1000); do cat block; done > largest.tvr
rm block
printf '%-36s %8s %8s %10s %s\n' "command" "seconds" "peak MB" "budget MB" "exit"
for input in zeros.tvr largest.tvr; do
    size=$(stat -c %s "$input")
    budget=$(( (2 * size + 20 * 1024 * 1024) / 1024 / 1024 ))
    for command in "info $input" "info --json $input" "view $input" "unpack $input -o out.png"; do
        set +e
        /usr/bin/time -f "%e %M" -o times "$program" $command < /dev/null > /dev/null 2>&1
        code=$?
        set -e
        read -r seconds kb < <(tail -1 times)
        printf '%-36s %8s %8d %10d %s\n' "$command" "$seconds" $((kb / 1024)) "$budget" "$code"
    done
done
