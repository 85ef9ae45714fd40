#!/bin/sh
# Eight threads asked for where the system allows fewer: the renderer says
# so in one line and draws the same picture on the threads that started,
# where it used to abort. Usage: short_of_threads.sh RENDERER FOLDER
set -u
R=$1
for tool in prlimit setpriv; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$2" && mkdir -p "$2" && cd "$2" || exit 1
if [ "$(id -u)" = 0 ]; then
  # Root's process limit is not enforced: run as a user id no process has,
  # whose count of tasks is then the renderer's own.
  run() { setpriv --reuid=47110815 --regid=47110815 --clear-groups prlimit --nproc=3 "$@"; }
  started=3
else
  # The limit counts every task of the user, so none can be added.
  run() { prlimit --nproc=1 "$@"; }
  started=1
fi
"$R" -q --data 1 -j 1 --window 64x64 -o one.bmp || exit 1
run "$R" --data 1 -j 8 --window 64x64 -o - >short.bmp 2>err
status=$?
expected="only $started of 8 threads could start; the picture is the same, drawn more slowly"
if [ $status -ne 0 ] || ! grep -qxF "$expected" err || ! cmp -s one.bmp short.bmp; then
  echo "exit $status, expected 0 and the line: $expected"; cat err
  cmp one.bmp short.bmp
  exit 1
fi
