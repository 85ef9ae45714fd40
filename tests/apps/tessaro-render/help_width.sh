#!/usr/bin/env bash
# Every line of PROGRAM --help fits in 80 terminal columns, in Japanese and in
# English (chosen by LANG, the other locale variables unset), an East Asian
# wide character taking two. Measured by wc -L in a UTF-8 locale. With
# JAPANESE_WORD, the Japanese text must hold it: the text measured is the
# Japanese one.
#   help_width.sh PROGRAM [JAPANESE_WORD]
set -euo pipefail
program=$1 word=${2:-}
failed=0
for lang in ja_JP.UTF-8 en_US.UTF-8; do
  text=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$lang "$program" --help)
  if [ -n "$word" ] && [ "$lang" = ja_JP.UTF-8 ] && [[ $text != *"$word"* ]]; then
    echo "FAIL $lang: the help does not hold $word"
    failed=1
  fi
  lines=0
  while IFS= read -r line; do
    lines=$((lines + 1))
    width=$(printf '%s\n' "$line" | LC_ALL=C.UTF-8 wc -L)
    if [ "$width" -gt 80 ]; then
      echo "FAIL $lang: $width columns: $line"
      failed=1
    fi
  done <<< "$text"
  echo "$lang: $lines lines, the widest $(printf '%s\n' "$text" | LC_ALL=C.UTF-8 wc -L) columns"
done
exit $failed
