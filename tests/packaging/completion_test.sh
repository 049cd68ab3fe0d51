#!/usr/bin/env bash
# The bash completion generated from the command-line definition, called as
# bash calls it (COMP_WORDS, COMP_CWORD): it offers every subcommand, every
# option of each subcommand, the words an option takes, and only the files
# of the kind an option names. The zsh and fish scripts must at least parse.
#   completion_test.sh COMPLETIONS_DIR MAKE_COMPLETIONS
set -u
completions=$(cd "$1" && pwd)
make_completions=$(realpath "$2")
# shellcheck source=/dev/null
source "$completions/make_tvr.bash"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Completes the words with the cursor at the end of the last one.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _make_tvr
}

# expect WORDS... -- OFFERS...: the completion of WORDS offers exactly OFFERS.
expect() {
  local words=() expected=()
  while [ "$1" != -- ]; do words+=("$1"); shift; done
  shift
  expected=("$@")
  complete_words "${words[@]}"
  local got wanted
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
  wanted=$(printf '%s\n' "${expected[@]}" | sort)
  if [ "$got" != "$wanted" ]; then
    fail "'${words[*]}' offers [$(echo $got)], not [$(echo $wanted)]"
  fi
}

options_of() { "$make_completions" options | awk -v command="$1" '$1 == command { print $2 }'; }

# The subcommands the definition has, those four among them.
mapfile -t commands < <("$make_completions" options | awk '$1 != "make_tvr" { print $1 }' | sort -u)
for command in convert info view unpack; do
  [[ " ${commands[*]} " == *" $command "* ]] || fail "the definition has no subcommand $command"
done
expect make_tvr "" -- "${commands[@]}"
expect make_tvr --window "" -- "${commands[@]}"
expect make_tvr co -- convert

# Every option of every subcommand is offered after a dash, and the ones a
# user of convert reaches for are among them.
for command in "${commands[@]}"; do
  mapfile -t options < <(options_of "$command")
  [ ${#options[@]} -gt 0 ] || fail "the definition lists no options of $command"
  expect make_tvr "$command" - -- "${options[@]}"
  expect make_tvr --window "$command" - -- "${options[@]}"
done
mapfile -t convert_options < <(options_of convert)
for option in --config --name --origin --frame --grid --position --header --time-gap --wait-gap --spacing \
  --palette -o --output -f --force --save-config -q --quiet -v --verbose -h --help; do
  [[ " ${convert_options[*]} " == *" $option "* ]] || fail "convert's options leave out $option"
done
mapfile -t top_options < <(options_of make_tvr)
for option in -V --version --window -h --help; do
  [[ " ${top_options[*]} " == *" $option "* ]] || fail "make_tvr's own options leave out $option"
done

# The words an option takes.
expect make_tvr convert --header "" -- all frames none
expect make_tvr convert --header f -- frames
expect make_tvr info --layout "" -- all frames none
# A value to type is not completed with file names.
expect make_tvr convert --frame "" --

# File names by kind, in any letter case; folders always.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch hero.PNG walk.pcx "two words.png" hero.tvr OLD.TVR notes.txt make_tvr.cfg hero.GIF hero.webp
mkdir sheets
expect make_tvr convert "" -- hero.PNG walk.pcx "two words.png" sheets
expect make_tvr convert --palette "" -- hero.PNG walk.pcx "two words.png" sheets
expect make_tvr convert -o "" -- hero.tvr OLD.TVR sheets
expect make_tvr convert --config "" -- hero.PNG walk.pcx "two words.png" hero.tvr OLD.TVR notes.txt make_tvr.cfg \
  hero.GIF hero.webp sheets
expect make_tvr info "" -- hero.tvr OLD.TVR sheets
expect make_tvr view h -- hero.tvr
expect make_tvr unpack hero.tvr -o "" -- hero.PNG walk.pcx "two words.png" sheets
if [[ " ${commands[*]} " == *" preview "* ]]; then
  expect make_tvr preview hero.tvr -o "" -- hero.GIF hero.webp sheets
fi
touch sheets/a.pcx sheets/b.tvr
expect make_tvr convert sheets/ -- sheets/a.pcx
cd / || exit 1

# The other shells' scripts parse.
if command -v zsh >/dev/null; then
  zsh -n "$completions/make_tvr.zsh" || fail "the zsh completion does not parse"
else
  echo "zsh is not installed: its script is not checked (Debian: zsh)"
fi
if command -v fish >/dev/null; then
  fish --no-execute "$completions/make_tvr.fish" || fail "the fish completion does not parse"
else
  echo "fish is not installed: its script is not checked (Debian: fish)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: every subcommand, option, value and file kind as expected"
