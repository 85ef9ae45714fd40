#!/bin/sh
# The desktop program where the system lets few threads start (ulimit -u).
# Usage: short_of_threads.sh DRAW FOLDER [display]
# Without "display", on the offscreen platform with no thread beyond the
# first: it starts, draws its picture on the user-interface thread, records
# it in the library and says once on standard error that fewer threads
# started, where it used to abort.
# With "display", on a virtual X display (Xvfb), where the toolkit needs two
# threads of its own (the display's events, the bridge to screen readers):
# with no thread beyond the first it says so in one line and ends with
# status 1, where it used to hang before its window appeared; with just
# those two it draws as offscreen.
set -u
T=$1
F=$2
for tool in prlimit setpriv timeout; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ "$(nproc)" -gt 1 ] || { echo "skipped: on one core no thread beyond the first is asked for"; exit 77; }
rm -rf "$F" && mkdir -p "$F" && chmod 777 "$F" || exit 1

# limiter N: the words that run a command where N tasks may run at once.
if [ "$(id -u)" = 0 ]; then
  # Root's process limit is not enforced: run as a user id no process has,
  # whose count of tasks is then the test's own.
  limiter() { echo "setpriv --reuid=47110816 --regid=47110816 --clear-groups prlimit --nproc=$1"; }
else
  # The limit counts every task of the user: only "none added" can be set.
  limiter() { echo "prlimit --nproc=1"; }
fi

# draw N VARIABLE=VALUE...: the program under a limit of N tasks, in a fresh
# folder; its exit status in $status, what it said in $F/out and $F/err.
draw() {
  n=$1; shift
  rm -rf "$F/run" && mkdir "$F/run" && chmod 777 "$F/run" || exit 1
  # A leak check at exit would need a task of its own, which the limit forbids.
  timeout 60 env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" HOME="$F/run" TMPDIR="$F/run" \
    XDG_RUNTIME_DIR= LANGUAGE=en "$@" $(limiter "$n") "$T" "$F/run" >"$F/out" 2>"$F/err"
  status=$?
}
fail() {
  echo "$1"
  cat "$F/out" "$F/err"
  exit 1
}
# drawn: the picture was drawn with fewer threads, and said so once.
drawn() {
  said=$(grep -c "^tessaro: only 1 of [0-9]* threads could start; the picture is the same, drawn more slowly\$" "$F/err")
  [ $status -eq 0 ] && [ "$said" = 1 ] ||
    fail "$1: exit $status (expected 0), the threads line said $said times (expected once)"
}

if [ "${3:-}" != display ]; then
  draw 1 QT_QPA_PLATFORM=offscreen
  drawn "offscreen, no thread beyond the first"
  exit 0
fi

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$F/display" 2>"$F/xvfb.err" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$F/display" ] && break; sleep 0.1; done
[ -s "$F/display" ] || { echo "Xvfb did not start"; cat "$F/xvfb.err"; exit 1; }
display=":$(cat "$F/display")"

draw 1 QT_QPA_PLATFORM=xcb DISPLAY="$display"
lines=$(wc -l <"$F/err")
[ $status -eq 1 ] && [ "$lines" = 1 ] && grep -q "^tessaro: the system lets no more threads start (ulimit -u)" "$F/err" ||
  fail "display, no thread beyond the first: exit $status (expected 1; 124 is a hang), $lines lines (expected one)"

[ "$(id -u)" = 0 ] || { echo "display with two threads beyond the first: left out, only root can set that limit"; exit 0; }
draw 3 QT_QPA_PLATFORM=xcb DISPLAY="$display"
drawn "display, two threads beyond the first"
