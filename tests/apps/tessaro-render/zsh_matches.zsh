# zsh -f zsh_matches.zsh FOLDER LINE: the matches an interactive zsh, its
# completion loaded from FOLDER, offers at the end of LINE, one a line.
# Runs a real zsh on a pseudo-terminal: every match that completion adds is
# printed after a \x01, and a \x02\x02 marks the end of the completion.
zmodload zsh/zpty || exit 77
folder=$1 line=$2
zpty shell zsh -f -i
zpty -w shell "PS1= RPS1=; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell 'compadd() { local -a m; builtin compadd -O m "$@"; (( $#m )) && print -rl -- ${(@)m/#/$'"'"'\x01'"'"'}; builtin compadd "$@"; }'
zpty -w shell 'ended() { print -r -- $'"'"'\x02\x02'"'"' }; comppostfuncs=(ended)'
zpty -w shell "$line"$'\t'
out=
while zpty -r shell chunk; do
  out+=$chunk
  [[ $out == *$'\x02\x02'* ]] && break
done
zpty -d shell
print -r -- $out | tr -d '\r' | grep -a $'\x01' | sed 's/.*\x01//' | sort -u
