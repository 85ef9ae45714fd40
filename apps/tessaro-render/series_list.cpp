// The lines a series prints and keeps for each of its pictures.
#include "series_list.h"

#include "program/command_line.h"
#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

std::vector<std::string> RedrawWords(const std::string& dataNumber, std::optional<std::uint64_t> seed) {
    if (seed) return {"--seed", SeedText(*seed)};
    return {"--data", dataNumber};
}

std::string SeriesListLine(const std::string& path, std::span<const std::string> words) {
    return PrintableText(path) + "\t" + ShellLine(words) + "\n";
}

std::string SeriesRecordLine(const std::string& path, const Recipe& recipe) {
    return SeriesListLine(path, RecipeArguments(recipe));
}

std::string SeriesListing(const Recipe& recipe, const RecordingFiles& files, const std::string& last,
                          std::optional<std::uint64_t> lastSeed) {
    // Picture 1 comes from the data number or --seed, every later one of a
    // series from a seed of the clock.
    const std::vector<std::string> first = RedrawWords(recipe.dataNumber, recipe.seed);
    std::string list;
    for (std::size_t i = 0; i < files.saved.size(); ++i)
        list += SeriesListLine(files.saved[i], i == 0 ? first : RedrawWords(recipe.dataNumber, files.seeds[i]));
    return list + SeriesListLine(last, lastSeed ? RedrawWords(recipe.dataNumber, lastSeed) : first);
}

}  // namespace tessaro
