#!/bin/sh
# A search object built for wider instructions (AVX2, AVX-512) may define no
# weak function or object: the linker keeps one copy of each such symbol for
# the whole program, and a copy made with those instructions would then run
# on processors without them.
# Data the compiler shares (V: type information, exception tables) is fine;
# code (W) is not.
#   lane_object_check.sh OBJECT
object=$1
shared=$(nm -C --defined-only "$object" | awk '$2 == "W" || $2 == "u" || $2 == "i"')
if [ -n "$shared" ]; then
  echo "lane_object_check: $object defines code the rest of the program may share:" >&2
  echo "$shared" >&2
  exit 1
fi
