#!/bin/sh
# No control character reaches the terminal raw from the desktop program:
# the display it could not open, an unknown option and the toolkit's own
# messages (a style that does not exist) are printed with theirs escaped.
# Usage: messages_test.sh TESSARO
set -u
T=$1
esc=$(printf '\033')
bel=$(printf '\007')
failed=0

# check NAME OUTPUT EXPECTED: OUTPUT holds EXPECTED and no raw ESC or BEL.
check() {
  case $2 in
    *"$esc"* | *"$bel"*) echo "$1: a control character printed raw"; failed=1 ;;
    *"$3"*) ;;
    *) echo "$1: expected \"$3\" in:"; printf '%s\n' "$2" | od -c | head -20; failed=1 ;;
  esac
}

out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="${esc}[31mbogus${bel}" "$T" 2>&1)
check display "$out" 'tessaro: no display could be opened (DISPLAY=\x1B[31mbogus\x07);'

out=$(QT_QPA_PLATFORM=offscreen "$T" "--${esc}]0;x${bel}" 2>&1)
check option "$out" 'tessaro: --\x1B]0;x\x07: unknown option; see --help'

# The program starts with the toolkit's warning and ends on SIGTERM.
out=$(QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$T" -style "${esc}[1mbold" 2>&1)
check style "$out" "'\\x1B[1mbold'"

exit $failed
