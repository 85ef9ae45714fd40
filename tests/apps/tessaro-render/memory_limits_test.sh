#!/usr/bin/env bash
# The memory check heeds the limits set on the process, not only the memory
# the system has: a picture they leave no room for is refused before it is
# traced, naming the limit, and one that fits under them is drawn.
# Usage: memory_limits_test.sh RENDERER FOLDER
set -u
R=$1
command -v prlimit >/dev/null || { echo "skipped: prlimit is not installed"; exit 77; }
rm -rf "$2" && mkdir -p "$2" && cd "$2" || exit 1
failures=0

MiB=$((1024 * 1024))
# A sanitizer's shadow memory alone takes more address space than these
# limits allow: such a build cannot start under them at all.
for limit in --as --data; do
  if ! prlimit $limit=$((700 * MiB)) "$R" --version >/dev/null 2>&1; then
    echo "skipped: the renderer does not start under prlimit $limit (a sanitizer build?)"
    exit 77
  fi
done

# check NAME EXIT TEXT LIMIT ARGS...: runs the renderer under the prlimit
# option LIMIT and expects EXIT and TEXT in its messages.
check() {
  local name=$1 want=$2 text=$3 limit=$4
  shift 4
  prlimit "$limit" "$R" "$@" >out 2>err
  local got=$?
  if [ "$got" -ne "$want" ] || { [ -n "$text" ] && ! grep -qF -- "$text" err; }; then
    echo "FAILED $name: exit $got (expected $want), expected text: $text"
    cat err
    failures=$((failures + 1))
  fi
}

# 12000x12000 needs more than a GiB: refused at once, nothing written.
check address_space 2 "the 12000x12000 picture needs 1.1 GiB of memory; the address-space limit (ulimit -v) leaves" \
  --as=$((700 * MiB)) --data 1 --window 12000x12000 -o big.bmp
check data_size 2 "the 12000x12000 picture needs 1.5 GiB of memory; the data-size limit (ulimit -d) leaves" \
  --data=$((700 * MiB)) --data 1 --window 12000x12000 -o big.png
check address_space_series 2 "the 12000x12000 picture needs 1.6 GiB of memory; the address-space limit" \
  --as=$((1400 * MiB)) --data 1 --window 12000x12000 --series . -o big.bmp
check address_space_batch 2 "the 12000x12000 picture needs 1.1 GiB of memory; the address-space limit" \
  --as=$((700 * MiB)) --data-range 1..3 --window 12000x12000 -o "big{data}.bmp"
if ls big* >/dev/null 2>&1; then echo "FAILED: a refused picture left a file"; failures=$((failures + 1)); fi
# A picture that fits is drawn: 4000x2000 peaks below 100 MiB as a BMP.
check fits 0 "" --as=$((160 * MiB)) -q --data 1 -j 1 --window 4000x2000 --quality 32 -o fits.bmp
[ -s fits.bmp ] || { echo "FAILED: fits.bmp was not written"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
