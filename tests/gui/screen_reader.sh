#!/bin/sh
# Runs screen_reader_test.py on a virtual screen with a window manager (which
# gives the window the keyboard), a session bus and an accessibility bus of
# its own, as a screen reader would find the program.
#   screen_reader.sh TESSARO ja|en
# Exits 77 (skipped) when the tools are not installed.
for tool in xvfb-run dbus-run-session openbox xprop xdotool /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || { echo "screen_reader: $tool is missing" >&2; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "screen_reader: python3-pyatspi is missing" >&2; exit 77; }
here=$(dirname "$0")
export XDG_RUNTIME_DIR="$(mktemp -d)"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh -c '
  openbox >/dev/null 2>&1 &
  manager=$!
  # The window manager gives the window the keyboard only if it runs
  # before the window appears: wait until it has taken the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  launcher=$!
  /usr/bin/python3 "$0" "$1" "$2"
  status=$?
  kill $launcher $manager 2>/dev/null
  exit $status
' "$here/screen_reader_test.py" "$1" "$2"
