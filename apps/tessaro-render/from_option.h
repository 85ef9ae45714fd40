// --from: the recipe of a PNG written by Tessaro, of a scene dump or of an
// entry of the library, put in front of the command line so that the
// options beside --from override it.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace tessaro {

// The recipe --from names: with "library:ID" an entry of the library at
// `libraryPath`, else the file at that path (a pipe or a device too).
// Throws UsageFailure "--from X: <why>" for a file or entry that holds no
// recipe, and LibraryFailure "--from X: <path>: <why>" for a library that
// cannot be read.
Recipe RecipeOfFrom(const std::string& from, const std::string& libraryPath);

// `parsed` (the options of `args`, the command line) parsed again with the
// arguments of --from's recipe (RecipeArguments) in front of `args`. Throws
// as RecipeOfFrom does, and UsageFailure for a recipe that does not go with
// the options beside it.
void PrependFrom(const std::vector<std::string>& args, const std::string& libraryPath, ParsedOptions& parsed);

}  // namespace tessaro
