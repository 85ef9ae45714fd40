#!/bin/sh
# A batch drawn in shards through GNU parallel equals the same batch drawn
# whole, file for file.
#   sharded_batch.sh PROGRAM PARALLEL FOLDER
set -eu
program=$1 parallel=$2 folder=$3
rm -rf "$folder" && mkdir -p "$folder/whole" "$folder/sharded"
cd "$folder"
settings="--data-range 4700..4712 --window 48x27 --quality 2 --objects 9 -q -j 1"

"$program" $settings -o 'whole/t-{data}.png' --dump-scene 'whole/t-{data}.json'
"$parallel" --will-cite --halt now,fail=1 -j 2 \
  "'$program' $settings --shard {}/3 -o 'sharded/t-{data}.png' --dump-scene 'sharded/t-{data}.json'" ::: 0 1 2

(cd whole && ls) >whole.list
(cd sharded && ls) >sharded.list
test "$(wc -l <whole.list)" -eq 26 || { echo "the whole batch wrote $(wc -l <whole.list) files, not 26"; exit 1; }
cmp whole.list sharded.list || { echo "the shards wrote other files than the whole batch"; exit 1; }
while read -r name; do
  cmp "whole/$name" "sharded/$name" || { echo "$name differs"; exit 1; }
done <whole.list
echo "13 pictures and their dumps: the shards equal the whole batch"
