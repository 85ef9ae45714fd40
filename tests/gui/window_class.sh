#!/bin/sh
# The desktop entry's StartupWMClass is the class of the program's windows,
# by which a dock on X11 ties them to their launcher: the program runs on a
# virtual X display (Xvfb) and the class (WM_CLASS's second string) of its
# parameter window is read back with xprop.
# Usage: window_class.sh TESSARO DESKTOP_ENTRY FOLDER
# Exits 77 (skipped) when the tools are not installed.
set -u
T=$1
entry=$2
F=$3
for tool in Xvfb xprop xdotool timeout; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || { echo "$entry has no StartupWMClass"; exit 1; }
rm -rf "$F" && mkdir -p "$F/home" || exit 1

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$F/display" 2>"$F/xvfb.err" &
xvfb=$!
program=
trap 'kill $program $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$F/display" ] && break; sleep 0.1; done
[ -s "$F/display" ] || { echo "Xvfb did not start"; cat "$F/xvfb.err"; exit 1; }
export DISPLAY=":$(cat "$F/display")"

HOME="$F/home" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=xcb "$T" >"$F/out" 2>&1 &
program=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid $program | head -n 1)
[ -n "$window" ] || { echo "no window of tessaro appeared"; cat "$F/out"; exit 1; }
# WM_CLASS(STRING) = "tessaro", "Tessaro": the instance, then the class.
said=$(xprop -id "$window" WM_CLASS)
class=$(echo "$said" | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ "$class" = "$wanted" ] || { echo "the window's class is '$class' ($said); the desktop entry says '$wanted'"; exit 1; }
echo "the window's class is $class, as StartupWMClass says"
