// The renderer's outputs: the picture, the scene dump, the run report and
// the series' list, each opened or made before the first pixel is traced;
// and the standard descriptors they may lead to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "render/file_save.h"

namespace tessaro {

// What the program found of its standard descriptors when it started.
struct StandardStreams {
    // Standard output was closed: its descriptor leads to /dev/null (see
    // HoldStandardDescriptors), and whatever is sent there must fail.
    bool outputClosed = false;
};

// A descriptor of 0, 1 or 2 that is closed would go to the next file the
// program opens, and messages or the series list would land in a picture:
// each is held open on /dev/null instead. Called first thing.
StandardStreams HoldStandardDescriptors();

// Throws Failure when standard output cannot be written: closed at the
// start, or open for reading only.
void RequireWritableStandardOutput(const StandardStreams& streams);

// The files a picture goes to, each opened or made before tracing; no
// picture file when it goes to standard output.
struct Outputs {
    std::optional<OutputFile> picture;
    std::optional<OutputFile> dump;
    std::optional<OutputFile> report;
    std::optional<AppendFile> seriesList;  // series.tsv in the series' folder
};

// "Tessaro<hhnnss>.BMP", or "Tessaro<hhnnss>_N.BMP": a name a picture of a
// series may take.
bool IsSeriesName(std::string_view name);

// series.tsv in the series' folder, or empty without a series.
std::string SeriesListPath(const Options& options);

// Opens, or makes without a name, every output of `options`, the picture's
// at `outPath`. No output may be a terminal, none may be the file of
// another (two names of one file count, through links or ".."), and none may
// take a name that a picture of the series may take: each is refused with
// UsageFailure. A file that cannot be made throws Failure.
void PrepareOutputs(const Options& options, const std::string& outPath, const StandardStreams& streams,
                    Outputs& outputs);

// Settles the format of an --out name with {data} now that the number is
// known, and prepares every output. Returns the picture's path.
std::string OpenOutputs(Options& options, const StandardStreams& streams, Outputs& outputs);

// The encoded picture to its file, or to standard output.
void SavePicture(Outputs& outputs, const std::vector<std::uint8_t>& bytes);

// Where the picture went, as "wrote ..." says it.
std::string PictureDestination(const Outputs& outputs, const std::string& outPath);

// The status of a run once standard output is flushed and closed: a full
// disk, a descriptor closed from the start when `printed` to it, or a file
// system that reports a lost write only when the file is closed fails a run
// that would have succeeded.
int WithStandardOutputClosed(int status, bool printed, const StandardStreams& streams);

}  // namespace tessaro
