// Which options go together. Each mode uses only some of the options, and an
// option that it would pass over without a word is refused instead, naming
// the option and why: the user meant something by it.
//   --library-list  reads the library: --favourites, --json and --quiet only.
//   --explain       prints a story to standard output, traced on the calling
//                   thread: no picture file, format, dump, report, series,
//                   batch, term, thread count or progress.
//   --component     draws one term, one trace a pixel: no samples, report,
//                   series or batch.
//   --data-range    draws many pictures: no seed, series, or output name
//                   without {data}.
// And the other way round: --brief and --explain-format need --explain,
// --favourites and --json need --library-list, --shard needs --data-range.
#include "options.h"

namespace tessaro {

namespace {

// The options that draw or name nothing: all --library-list takes.
bool ListingOption(std::string_view name) {
    return name == "library-list" || name == "favourites" || name == "json" || name == "quiet";
}

std::string CheckListing(const Options& options) {
    for (std::string_view name : options.given)
        if (!ListingOption(name))
            return "--library-list: prints the library and draws no picture; leave out --" + std::string(name);
    return {};
}

std::string CheckExplain(const Options& options) {
    if (options.dataRange) return "--explain: tells of one picture's pixel; leave out --data-range";
    if (!options.seriesDir.empty()) return "--explain: tells of one picture's pixel; leave out --series";
    if (options.recipe.component) return "--explain: prints no picture; leave out --component";
    // The story goes to standard output and makes no file.
    for (std::string_view name : {"out", "format", "dump-scene", "report"})
        if (Given(options, name))
            return "--explain: prints the story and writes no file; leave out --" + std::string(name);
    if (Given(options, "threads")) return "--explain: traces one pixel on one thread; leave out --threads";
    if (Given(options, "progress")) return "--explain: traces one pixel and shows no progress; leave out --progress";
    return {};
}

std::string CheckComponent(const Options& options) {
    // One term of one picture: no run of the render job to report on, no series.
    if (options.dataRange) return "--component: draws one picture's term; leave out --data-range";
    if (!options.seriesDir.empty()) return "--component: draws one picture's term; leave out --series";
    if (!options.reportPath.empty()) return "--component: draws no run to report on; leave out --report";
    if (options.recipe.samples > 1)
        return "--component: draws each traced pixel's term from one trace; leave out --samples";
    return {};
}

std::string CheckBatch(const Options& options) {
    if (options.recipe.seed) return "--seed: draws one scene, which --data-range would repeat; leave one of them out";
    if (!options.seriesDir.empty()) return "--series: does not go with --data-range; leave one of them out";
    const std::pair<std::string_view, const std::string*> named[] = {
        {"--out", &options.outPath}, {"--dump-scene", &options.dumpPath}, {"--report", &options.reportPath}};
    for (auto [option, path] : named)
        if (!path->empty() && !IsTemplate(*path))
            return std::string(option) + ": " + *path + " would be the same file for every picture of the batch; " +
                   "put {data} in its name, e.g. pics/tessaro-{data}.png";
    return {};
}

}  // namespace

std::string CheckCombinations(const Options& options) {
    if (options.libraryList) return CheckListing(options);
    if (options.favouritesOnly)
        return "--favourites: lists only the favourites of --library-list; give --library-list too";
    if (options.json) return "--json: prints the listing of --library-list as JSON; give --library-list too";
    if (options.shard && !options.dataRange) return "--shard: takes a share of a batch; give --data-range too";
    if (options.explain) {
        if (std::string error = CheckExplain(options); !error.empty()) return error;
    } else {
        if (options.brief) return "--brief: shortens the story of --explain; give --explain too";
        if (Given(options, "explain-format"))
            return "--explain-format: says how --explain prints the story; give --explain too";
    }
    if (options.recipe.component)
        if (std::string error = CheckComponent(options); !error.empty()) return error;
    // Without --data or --seed a number is picked before the picture is
    // named, so only a given one can leave {data} an empty name.
    if (!options.dataRange && !options.outPath.empty() && (options.dataGiven || options.recipe.seed) &&
        OutputPath(options).empty())
        return "--out: " + options.outPath + " names no file with the data number \"" + options.recipe.dataNumber +
               "\"; give --data a number";
    return options.dataRange ? CheckBatch(options) : std::string();
}

}  // namespace tessaro
