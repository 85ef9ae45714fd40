#!/bin/sh
# A manual page as man shows it: groff warns of nothing, no line is wider
# than 80 columns (the examples, which are not filled, included), and no
# word is hyphenated at a line's end, which would break an option such as
# --library-list or a path in two: the page shows the same with
# hyphenation turned off.
# Usage: man_page_check.sh GROFF PAGE
set -u
groff=$1
page=$2
[ -s "$page" ] || { echo "$page: missing or empty"; exit 1; }
warnings=$("$groff" -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "$page: groff warns:"; echo "$warnings"; exit 1; }

shown=$(mktemp) && unhyphenated=$(mktemp) || exit 1
trap 'rm -f "$shown" "$unhyphenated"' EXIT
# Plain text (no bold or underline) at 80 columns, as man prints it into a pipe.
"$groff" -man -Tutf8 -rLL=80n -rLT=80n -P-cbou "$page" >"$shown" 2>&1 || exit 1
"$groff" -man -Tutf8 -rLL=80n -rLT=80n -rHY=0 -P-cbou "$page" >"$unhyphenated" 2>&1 || exit 1
status=0
width=$(LC_ALL=C.UTF-8 wc -L <"$shown")
if [ "$width" -gt 80 ]; then
  echo "$page: lines wider than 80 columns:"
  LC_ALL=C.UTF-8 grep -n '.\{81\}' "$shown"
  status=1
fi
if ! cmp -s "$shown" "$unhyphenated"; then
  echo "$page: words are hyphenated at the ends of lines:"
  diff "$unhyphenated" "$shown" | grep '^>'
  status=1
fi
exit $status
