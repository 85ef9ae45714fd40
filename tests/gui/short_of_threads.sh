#!/bin/sh
# The desktop program where the system lets no thread start beyond the
# first: it starts, draws its picture on the user-interface thread and says
# once on standard error that fewer threads started, where it used to abort.
# Usage: short_of_threads.sh DRAW FOLDER
set -u
T=$1
for tool in prlimit setpriv; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ "$(nproc)" -gt 1 ] || { echo "skipped: on one core no thread beyond the first is asked for"; exit 77; }
rm -rf "$2" && mkdir -p "$2" && chmod 777 "$2" || exit 1
if [ "$(id -u)" = 0 ]; then
  # Root's process limit is not enforced: run as a user id no process has,
  # whose count of tasks is then the test's own.
  run() { setpriv --reuid=47110816 --regid=47110816 --clear-groups prlimit --nproc=1 "$@"; }
else
  # The limit counts every task of the user, so none can be added.
  run() { prlimit --nproc=1 "$@"; }
fi
# A leak check at exit would need a task of its own, which the limit forbids.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" HOME=$2 TMPDIR=$2 XDG_RUNTIME_DIR= QT_QPA_PLATFORM=offscreen run "$T" "$2" >"$2/out" 2>"$2/err"
status=$?
said=$(grep -c "^tessaro: only 1 of [0-9]* threads could start; the picture is the same, drawn more slowly\$" "$2/err")
if [ $status -ne 0 ] || [ "$said" != 1 ]; then
  echo "exit $status (expected 0), the threads line said $said times (expected once)"
  cat "$2/out" "$2/err"
  exit 1
fi
