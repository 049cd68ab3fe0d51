#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those:
#   scripts/install-deps.sh run    what building and running make_tvr needs (the default)
#   scripts/install-deps.sh test   that, and the test tools: GoogleTest, Google Benchmark,
#                                  libvterm, clang with its fuzzing runtime
set -euo pipefail
run_packages=(
  build-essential cmake pkg-config
  libncurses-dev libchafa-dev libglib2.0-dev libspng-dev libcli11-dev nlohmann-json3-dev
  # terminfo entries of the common terminals (foot, alacritty, kitty, ...)
  ncurses-term
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  clang libclang-rt-dev
)
case "${1:-run}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
