#!/usr/bin/env bash
# The man page's synopsis names every option of make_tvr and of every
# subcommand that the command-line definition has, and the page reads
# without a warning from man.
#   man_page_test.sh MAN_PAGE MAKE_COMPLETIONS
set -u
page=$1
make_completions=$2
failures=0
# The synopsis, with groff's escaped dashes as the dashes they print.
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page" | sed 's/\\-/-/g')
while read -r command option; do
  # The subcommand's own lines: from its name to the next ".B make_tvr".
  # Every subcommand's --help is in the line of make_tvr [SUBCOMMAND] --help.
  if [ "$command" = make_tvr ] || [ "$option" = -h ] || [ "$option" = --help ]; then
    lines=$synopsis
  else
    lines=$(printf '%s\n' "$synopsis" | awk -v start=".B make_tvr $command" \
      '$0 == start { on = 1; print; next } /^\.B make_tvr/ { on = 0 } on')
  fi
  if ! printf '%s\n' "$lines" | grep -Eq -- "(^|[^-[:alnum:]])${option}([^-[:alnum:]]|\$)"; then
    echo "FAIL: the synopsis of $command leaves out $option" >&2
    failures=$((failures + 1))
  fi
done < <("$make_completions" options)

if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: man warns about the page:" >&2
    echo "$warnings" >&2
    failures=$((failures + 1))
  fi
fi
[ "$failures" -eq 0 ] || exit 1
echo "the synopsis names every option"
