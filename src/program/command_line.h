// A recipe as the options of tessaro-render that make its picture, and any
// words as a line a shell reads back: the copied command, the library's
// listing, the series' listing and its series.tsv.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/recipe.h"

namespace tessaro {

// The options, each "--name=value" or a bare switch, in this order:
// --data; every list keyword (--quality=8, --spread=30,30,30, ...);
// --no-ground, --no-spheres, --no-cubes for a switch that is off;
// --window; --samples when above 1; --seed for a scene drawn from one;
// --component for a term drawn alone.
std::vector<std::string> RecipeArguments(const Recipe& recipe);

// `word` as a POSIX shell reads it back as that one word: bare when it holds
// only characters no shell treats specially; else in single quotes, a quote
// within as '\''; and where it holds a control character or bytes that are
// not UTF-8, as $'...' with those bytes as \xNN (as bash, zsh and ksh read
// it), so that the line stays one line and nothing in it steers a terminal.
std::string ShellWord(std::string_view word);

// The words through ShellWord, joined by blanks.
std::string ShellLine(std::span<const std::string> words);

// "tessaro-render --data=12 ... --format=png": the whole command that makes
// the recipe's picture, with `extra` after its options.
std::string CommandLine(const Recipe& recipe, std::span<const std::string> extra = {});

}  // namespace tessaro
