#!/usr/bin/env bash
# The renderer's outputs: what is refused before tracing, what a run may
# not overwrite, and what a replaced file keeps. Each case runs in a fresh
# folder and names its exit status, a text its messages must hold ("" for
# any) and a check of the files afterwards.
# Usage: outputs_test.sh RENDERER FOLDER
set -u
export R=$1
root=$2
rm -rf "$root" && mkdir -p "$root" || exit 1
# A small quick picture.
export P="--data 1 --window 16x16 --quality 4"
failures=0

# check NAME EXIT TEXT COMMAND [AFTER]
check() {
  local name=$1 want=$2 text=$3 command=$4 after=${5:-true}
  local dir="$root/$name"
  mkdir "$dir" && cd "$dir" || exit 1
  bash -c "$command" >out 2>err
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$text" ] && ! cat out err | grep -qF -- "$text"; } || ! bash -c "$after"; then
    echo "FAILED $name: exit $got (expected $want); expected text: $text; check: $after"
    cat err
    failures=$((failures + 1))
  fi
  cd "$root" || exit 1
}

long() { printf "n%.0s" $(seq "$1"); }
export -f long

# Two outputs naming one file: refused before tracing, naming both options.
check same_file 2 "tessaro-render: --dump-scene: same.png is the same file as --out same.png; give each output a name of its own" \
  '"$R" $P -o same.png --dump-scene same.png' 'test ! -e same.png'
check same_file_through_dot_dot 2 "--report: sub/../same.png is the same file as --out same.png" \
  'mkdir sub && "$R" $P -o same.png --report sub/../same.png' 'test ! -e same.png'
check same_file_through_link 2 "--dump-scene: link.png is the same file as --out same.png" \
  'echo kept >same.png && ln -s same.png link.png && "$R" $P -o same.png --dump-scene link.png' \
  'test "$(cat same.png)" = kept'
check same_file_from_templates 2 "--dump-scene: c-1.png is the same file as --out c-1.png" \
  '"$R" --data-range 1..3 --window 16x16 --quality 4 -o "c-{data}.png" --dump-scene "c-{data}.png"' \
  'test -z "$(ls c-* 2>/dev/null)"'
check same_file_as_standard_output 2 "--dump-scene: /dev/stdout is the same file as --out -" \
  '"$R" $P -o - --dump-scene /dev/stdout' 'test ! -s out'
check series_name_for_the_last_picture 2 \
  "--out: ser/Tessaro123456.BMP may be the name of a picture of the series in ser; give it another name" \
  'mkdir ser && "$R" $P --series ser -o ser/Tessaro123456.BMP' 'test -z "$(ls ser)"'

# Found before the picture is drawn: nothing is written.
check name_too_long 1 "cannot write $(long 252).bmp: File name too long" '"$R" $P -o "$(long 252).bmp"'
check report_name_too_long 1 ": File name too long" '"$R" $P -o p.bmp --report "$(long 256)"' 'test ! -e p.bmp'
check socket 1 "cannot write sock: No such device or address" \
  'python3 -c "import socket; socket.socket(socket.AF_UNIX).bind(\"sock\")" && "$R" $P -o p.bmp --report sock' \
  'test ! -e p.bmp'
check closed_standard_output 1 "cannot write standard output: Bad file descriptor" '"$R" $P -o - >&-'
check closed_dev_stdout 1 "cannot write /dev/stdout: standard output is closed" '"$R" $P -o /dev/stdout --report r.txt >&-' 'test ! -e r.txt'
check closed_standard_output_for_the_series_list 1 "cannot write standard output: Bad file descriptor" \
  'mkdir ser && "$R" $P --series ser -o last.bmp >&-' 'test -z "$(ls ser)" && test ! -e last.bmp'

# The list of a series is the only record of its seeds: losing it fails.
# The folder's series.tsv keeps it all the same.
check series_list_on_a_full_disk 1 "cannot write standard output: No space left on device" \
  'mkdir ser && "$R" $P -q --series ser -o last.bmp >/dev/full' 'test "$(wc -l <ser/series.tsv)" -eq 11'
# series.tsv holds every option that draws each picture again; each run
# adds its pictures; no other output may take its name.
redraw() { line=$(sed -n "$1p" ser/series.tsv) && eval "\"$R\" -q $(echo "$line" | cut -f2) -o again.bmp" &&
  cmp "$(echo "$line" | cut -f1)" again.bmp; }
export -f redraw
check series_list_in_the_folder 0 "" \
  'mkdir ser && "$R" $P -q --series ser -o last.bmp >/dev/null && "$R" $P -q --series ser -o last2.bmp >/dev/null' \
  'test "$(wc -l <ser/series.tsv)" -eq 22 && redraw 1 && redraw 3 && redraw 11 && redraw 22'
check series_list_with_a_new_number 0 "" \
  'mkdir ser && "$R" --window 16x16 --quality 4 --series ser -o last.bmp' \
  'n=$(sed -n "s/^data number: //p" err) && test -n "$n" && test "$(head -n 1 out | cut -f2)" = "--data $n" &&
   redraw 1'
check series_list_is_an_output 2 "--series: ser/series.tsv is the same file as --report ser/series.tsv" \
  'mkdir ser && "$R" $P --series ser -o last.bmp --report ser/series.tsv' 'test -z "$(ls ser)"'
# A data number that a shell would take apart or run: each line of the list
# and of series.tsv, read by a shell, draws its picture again and runs
# nothing.
hostile() { printf '$(touch pwned) it'"'"'s "a b"\n\033[31m;`touch pwned2`'; }
export -f hostile
again_from_list() { line=$(sed -n "$1p" list) && eval "\"$R\" --window 16x16 --quality 4 -q $(printf %s "$line" | cut -f2) -o again.bmp" &&
  cmp "$(printf %s "$line" | cut -f1)" again.bmp; }
export -f again_from_list
check hostile_number_in_the_series_lists 0 "" \
  'mkdir ser && "$R" --data "$(hostile)" --window 16x16 --quality 4 -q --series ser -o last.bmp >list' \
  'test "$(wc -l <list)" -eq 11 && test "$(wc -l <ser/series.tsv)" -eq 11 && again_from_list 1 && again_from_list 11 &&
   redraw 1 && redraw 11 && test ! -e pwned && test ! -e pwned2 && ! grep -q "$(printf "\033")" list ser/series.tsv'

# A data number that is not UTF-8 text no file can keep as it is: refused
# before anything is made, not found wrong in the picture's texts later.
check data_number_that_is_not_utf8 2 'tessaro-render: --data: 4\xFF is not UTF-8 text, which no file can keep as it is' \
  '"$R" $P --data "$(printf "4\377")" -o x.png' 'test ! -e x.png'

# The story of a pixel is all --explain makes: lost, it fails the run.
check explain_to_closed_standard_output 1 "cannot write standard output: Bad file descriptor" \
  '"$R" $P --explain 1,1 >&-'

check help_on_a_full_disk 1 "cannot write standard output: No space left on device" '"$R" --help >/dev/full'

# A name made with {data} is a file, its format that of the filled-in name.
check template_is_never_standard_output 0 "" '"$R" $P -q --data - -o "{data}"' 'test -s ./- && test ! -s out'
check template_format_from_the_number 0 "" '"$R" $P -q --data 4711.png -o "o73-{data}"' \
  'test "$(head -c 4 o73-4711.png | tail -c 3)" = PNG'
check template_extension_refused 2 "--out: o73-4711.jpg is not a picture name" \
  '"$R" $P --data 4711.jpg -o "o73-{data}"' 'test ! -e o73-4711.jpg'

# A replaced file keeps its permission bits, and its owner when root replaces it.
check mode_and_owner_kept 0 "" \
  'echo old >m.bmp && chmod 640 m.bmp && { [ "$(id -u)" != 0 ] || chown 4711:4712 m.bmp; } && "$R" $P -q -o m.bmp' \
  'test "$(stat -c %a m.bmp)" = 640 && { [ "$(id -u)" != 0 ] || test "$(stat -c %u:%g m.bmp)" = 4711:4712; }'

# A BMP file is written band by band while its picture is drawn: the same
# bytes as the BMP sent whole to standard output, at every quality.
check bmp_written_while_drawing 0 "" \
  'for q in 1 2 8; do "$R" -q --data 7 --window 150x140 --quality $q -o f$q.bmp && "$R" -q --data 7 --window 150x140 --quality $q -o - >s$q.bmp && cmp f$q.bmp s$q.bmp || exit 1; done' \
  'test "$(ls -A | grep -c tessaro)" = 0'

# A data number comes back from its PNG exactly; a seed from --from is named.
check tab_in_the_data_number 0 "" \
  '"$R" -q --data "$(printf "\t5")" --window 16x16 -o a.png && "$R" -q --from a.png -o b.png && cmp a.png b.png'
check seed_from_the_file_with_a_range 2 \
  "--from s.png: the picture was drawn from seed 0x0000000000000001, which --data-range would repeat; leave one of them out" \
  '"$R" -q --seed 1 --window 16x16 -o s.png && "$R" --from s.png --data-range 1..2 -o "x{data}.png"'

# Every lane type draws the same bytes; a TESSARO_LANES that names none is
# said and passed over.
check lanes_named 0 "TESSARO_LANES: sse9 is not offered; allowed: avx512, avx2, portable" \
  'for l in avx512 avx2 portable sse9; do TESSARO_LANES=$l "$R" $P -q -o $l.png || exit 1; done
   cmp avx512.png avx2.png && cmp avx512.png portable.png && cmp avx512.png sse9.png'

# A terminal takes no output, by any name.
if command -v script >/dev/null; then
  check terminal 2 "--out: /dev/stdout is a terminal; give a file or a pipe" \
    'script -qec "$R $P -q -o /dev/stdout" /dev/null'
else
  echo "skipped terminal: script is not installed"
fi

[ "$failures" -eq 0 ]
