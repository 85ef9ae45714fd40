// What a series tells of its pictures: on standard output (standard error
// when the picture goes to standard output) each file with the one option
// that draws its picture again beside the run's other options; in the
// folder's series.tsv each file with every option that does. The options
// are quoted for the shell (ShellLine), the file shown as a terminal may
// show it (PrintableText): one tab per line, one line per picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "headless_program.h"
#include "program/recipe.h"

namespace tessaro {

// {"--seed", "0x..."} for a scene drawn from a seed, else {"--data", number}.
std::vector<std::string> RedrawWords(const std::string& dataNumber, std::optional<std::uint64_t> seed);

// "file<TAB>words<LF>".
std::string SeriesListLine(const std::string& path, std::span<const std::string> words);

// The line of series.tsv: the file and every option of the recipe.
std::string SeriesRecordLine(const std::string& path, const Recipe& recipe);

// The whole list of a series whose first picture was drawn from `recipe`:
// the files saved, each with its seed, then the last picture at `last`,
// drawn from `lastSeed` when a seed drew it.
std::string SeriesListing(const Recipe& recipe, const RecordingFiles& files, const std::string& last,
                          std::optional<std::uint64_t> lastSeed);

}  // namespace tessaro
