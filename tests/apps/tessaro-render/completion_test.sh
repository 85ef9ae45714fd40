#!/usr/bin/env bash
# The shell completion of both programs as the shells find it once installed
# (bash-completion/completions, zsh/vendor-completions,
# fish/vendor_completions.d): what each shell offers at the end of a line.
# bash is always tried; zsh and fish where they are installed. Only the
# completion is installed, into WORK_FOLDER/usr.
#   completion_test.sh BUILD_FOLDER WORK_FOLDER RENDERER
set -euo pipefail
build=$1 work=$2 renderer=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --component completion --prefix "$work/usr" >/dev/null
share=$work/usr/share

# The values the renderer itself allows, from its message for a value it
# does not: "allowed: 1, 2, 4, 8, 16, 32" gives "1 16 2 32 4 8" (sorted).
allowed() {
  { "$renderer" "--$1" x 2>&1 || true; } | sed -n 's/.*; allowed: //p' | tr -d ',' | tr ' ' '\n' | sort | xargs
}
quality=$(allowed quality)
progress=$(allowed progress)
[ "$quality" = "1 16 2 32 4 8" ] || { echo "the renderer's own --quality list is $quality"; exit 1; }

# What bash offers at the end of LINE: the words as bash parts them (at
# blanks, "=" a word of its own) handed to the completion function.
bash_offers() {
  bash --norc --noprofile -c '
    source "$1"
    line=$2
    read -ra words <<< "${line//=/ = }"
    [[ $line == *" " ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    "_${words[0]//-/_}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/${2%% *}" "$2"
}
zsh_offers() { zsh -f "$here/zsh_matches.zsh" "$share/zsh/vendor-completions" "$2"; }
fish_offers() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$share/fish/vendor_completions.d/${2%% *}.fish" "$2" |
    cut -f1
}

# Cases: the line, and the words offered (sorted), or "has WORD" and
# "lacks WORD" for a long list.
failed=0
check() {
  local shell=$1 line=$2 want=$3
  local got
  got=$("${shell}_offers" "$shell" "$line" | sort | xargs)
  local ok=yes
  case $want in
    has\ *) [[ " $got " == *" ${want#has } "* ]] || ok= ;;
    lacks\ *) [[ " $got " != *" ${want#lacks }"* && -n $got ]] || ok= ;;
    *) [ "$got" = "$want" ] || ok= ;;
  esac
  if [ -n "$ok" ]; then
    echo "ok   $shell: '$line'"
  else
    echo "FAIL $shell: '$line' offers '$got', expected $want"
    failed=1
  fi
}

for shell in bash zsh fish; do
  if ! command -v "$shell" >/dev/null; then
    echo "skip $shell: not installed"
    continue
  fi
  check "$shell" "tessaro-render --quality " "$quality"
  check "$shell" "tessaro-render --progress " "$progress"
  check "$shell" "tessaro-render --prog" "--progress"
  # The eye's Z offers 1 where X and Y offer 0: each part has its own list.
  # zsh shows a part's values without the parts before it; bash puts the
  # comma after a part but the last into the value, zsh adds it once the
  # value is taken, fish leaves it to the user.
  typed() { [ "$shell" = zsh ] || printf %s "$1"; }
  check "$shell" "tessaro-render --eye 30,45," "has $(typed 30,45,)1"
  check "$shell" "tessaro-render --eye 30,45," "lacks $(typed 30,45,)0"
  comma=
  [ "$shell" = bash ] && comma=,
  check "$shell" "tessaro-render -q --eye 30," "has $(typed 30,)-50$comma"
  # fish shows an --opt=value with its option.
  case $shell in
    fish) check fish "tessaro-render --quality=1" "--quality=1 --quality=16" ;;
    *) check "$shell" "tessaro-render --quality=1" "1 16" ;;
  esac
  if [ -f "$share/bash-completion/completions/tessaro" ]; then
    check "$shell" "tessaro --lang " "en ja"
    check "$shell" "tessaro --la" "--lang"
  fi
done
exit $failed
