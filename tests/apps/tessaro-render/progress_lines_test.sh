#!/usr/bin/env bash
# The progress lines of --progress=always where standard error is no
# terminal, read as a script would: every line is "progress picture=K/N
# rows=D/T"; within a picture the rows rise to T (by one a line as the render
# job draws them), and the pictures come one after the other up to N. Without --progress=always (or with
# never) a run that is not on a terminal prints no progress at all.
#   progress_lines_test.sh RENDERER FOLDER
set -u
renderer=$(realpath "$1") root=$2
rm -rf "$root" && mkdir -p "$root" && cd "$root" || exit 1
picture="--data 1 --window 64x36 --quality 4"
failures=0

# check NAME PICTURES ARGS...: the run's standard error holds progress lines
# for PICTURES pictures and nothing else; with 0, no progress line.
check() {
  local name=$1 pictures=$2
  shift 2
  mkdir "$name" && (cd "$name" && "$renderer" "$@" >out 2>err) || { echo "FAILED $name: exit $?"; failures=$((failures + 1)); return; }
  if [ "$pictures" -eq 0 ]; then
    if grep -q '^progress' "$name/err"; then
      echo "FAILED $name: progress where none was asked for"
      failures=$((failures + 1))
    fi
    return
  fi
  if ! awk -v want="$pictures" -v step="${step:-1}" '
      !/^progress picture=[0-9]+\/[0-9]+ rows=[0-9]+\/[0-9]+$/ { print "not a progress line: " $0; bad = 1; next }
      {
        split($2, p, /[=\/]/); split($3, r, /[=\/]/)
        k = p[2] + 0; n = p[3] + 0; d = r[2] + 0; t = r[3] + 0
        if (n != want) { print "pictures " n ", expected " want; bad = 1 }
        if (k == last && (step == "any" ? d <= done : d != done + step)) { print "rows " d " after " done; bad = 1 }
        if (k != last && (k != last + 1 || done != total)) { print "picture " k " after picture " last " row " done "/" total; bad = 1 }
        last = k; done = d; total = t
      }
      END {
        if (last != want || done != total) { print "ended at picture " last " row " done "/" total; bad = 1 }
        exit bad
      }' "$name/err"; then
    echo "FAILED $name"
    failures=$((failures + 1))
  fi
}

check one 1 -q --progress=always $picture -o a.bmp
check png 1 -q --progress always $picture -o a.png
check batch 3 -q --progress=always --data-range 1..3 --window 64x36 --quality 4 -o 'b-{data}.bmp'
check shard 2 -q --progress=always --data-range 1..4 --shard 1/2 --window 64x36 --quality 4 -o 'b-{data}.bmp'
check series 11 -q --progress=always $picture --series . -o last.bmp
# A term's picture is traced on every thread at once: its rows may come
# several at a time, but each line says more than the one before.
step=any check term 1 -q --progress=always $picture --component shadow -o term.png
check samples 1 -q --progress=always $picture --samples 2 -o samples.png
# Progress is asked for, not a message: --quiet leaves it. Without --quiet
# the messages come as well.
mkdir loud && (cd loud && "$renderer" --progress=always $picture -o a.bmp >out 2>err) &&
  grep -Eq '^progress picture=1/1 rows=([0-9]+)/\1$' loud/err && grep -q '^wrote a.bmp$' loud/err ||
  { echo "FAILED loud"; failures=$((failures + 1)); }
check auto 0 $picture -o a.bmp
check auto_named 0 --progress=auto $picture -o a.bmp
check never 0 --progress=never $picture -o a.bmp
exit $((failures > 0))
