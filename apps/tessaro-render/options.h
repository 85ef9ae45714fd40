// The command line of tessaro-render: the picture's recipe, each of its
// lists an option that accepts exactly the items the list offers, and what
// only the command line has (the outputs, the modes, the screen, the
// threads). Parsing does no I/O; errors come back as one line of text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/recipe.h"
#include "render/picture_file.h"
#include "render/window_size.h"

namespace tessaro {

// A batch's data numbers: first to last, both included.
struct DataRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    friend bool operator==(const DataRange&, const DataRange&) = default;
};

// Of a batch, the pictures index, index + count, index + 2 count, ...
// (counted from 0).
struct Shard {
    std::int64_t index = 0;
    std::int64_t count = 1;
    friend bool operator==(const Shard&, const Shard&) = default;
};

// A pixel of the picture, counted from its top left.
struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct Options {
    // The picture: lists, data number, seed, switches, samples and the term
    // drawn alone. Its window is settled when parsing ends: --window, else
    // the size code's share of --screen.
    Recipe recipe;
    bool dataGiven = false;  // false: a new data number is picked from the clock
    std::optional<DataRange> dataRange;  // a batch, instead of one data number
    std::optional<Shard> shard;          // only a share of the batch
    std::string fromPath;  // not empty: the file or library entry whose recipe comes before these options
    PixelSize screen{1920, 1080};
    std::string outPath;   // empty: "tessaro-<data number>.<format>"; "-": standard output
    PictureFormat format = PictureFormat::Bmp;  // from --format or the extension of --out
    std::string dumpPath;  // empty: no scene dump
    std::string reportPath;  // empty: no run report
    std::string seriesDir;   // not empty: an automatic series saved into this folder
    std::optional<PixelPoint> explain;  // print this pixel's story instead of drawing the picture
    bool brief = false;                 // the story without the objects that were not hit
    std::string explainFormat = "text";  // text or json
    int threads = 0;       // 0: DefaultThreadCount()
    bool quiet = false;
    std::string progress = "auto";  // auto, always or never: see Console
    bool libraryList = false;     // print the library's entries instead of drawing
    bool favouritesOnly = false;  // ... only the favourites
    bool json = false;            // ... as JSON, an object a line
    bool help = false;
    bool version = false;
    // The long name of every option given, once each, in the order first
    // given: what the checks of which options go together ask.
    std::vector<std::string_view> given;
};

// Whether the option `name` (its long name, without "--") was given.
bool Given(const Options& options, std::string_view name);

struct ParsedOptions {
    Options options;
    // Empty when the command line is good; otherwise one line naming the
    // option, the value and what is allowed, e.g.
    // "--quality: 3 is not offered; allowed: 1, 2, 4, 8, 16, 32".
    std::string error;
};

// Parses the arguments after the program name. Both "--opt VALUE" and
// "--opt=VALUE" are accepted, and the short forms -o FILE, -j N (also -oFILE,
// -j4) and the flags -q, -h, -V, which may be bundled (-qj4). A later option
// overrides an earlier one. "--" ends the options; no bare argument is
// taken. --help and --version end the parsing where they stand.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Options that only make sense together, and options a mode would pass over
// (a file name beside --explain, which writes none): the error line naming
// the option and why, or empty.
std::string CheckCombinations(const Options& options);

// The usage text of --help: every option with its allowed values and default.
std::string UsageText();

// The manual page tessaro-render.1, in roff, from the same option table as
// the usage text.
std::string ManPage(const std::string& version);

// The manual page tessaro.1 of the desktop program, in roff: its options,
// and the same files and environment as tessaro-render.1.
std::string DesktopManPage(const std::string& version);

// The file the picture goes to: --out, or "tessaro-<data number>.bmp" (or
// .png with --format png; "tessaro-<data number>-<seed>" with --seed). Every
// "{data}" in --out stands for the data number, as a file name can hold it.
std::string OutputPath(const Options& options);

// `path` with every "{data}" replaced by the data number of `options`.
std::string WithDataNumber(const std::string& path, const Options& options);

// Whether `path` holds "{data}": such a name is always a file, never
// standard output, and its extension is judged once the number is in it.
bool IsTemplate(const std::string& path);

// Whether the extension of `path` stays what it is when "{data}" is filled
// in; when it does not, the picture's format is known only then.
bool ExtensionIsFixed(const std::string& path);

// Whether the picture goes to standard output: --out is "-" itself.
bool ToStandardOutput(const Options& options);

// Settles the picture format from the picture's file name `name` and
// --format: the error line, or empty.
std::string ResolveFormat(Options& options, const std::string& name);

// For an --out name with "{data}", settles the picture format from the name
// filled in with the data number, as the parser does for any other name;
// the error line, or empty.
std::string SettleTemplateFormat(Options& options);

// How many pictures of the batch `range` the shard draws, and the data
// number of its k-th (from 0).
std::int64_t ShardSize(const DataRange& range, const Shard& shard);
std::int64_t ShardNumber(const DataRange& range, const Shard& shard, std::int64_t k);

// "bmp" or "png".
std::string_view FormatName(PictureFormat format);

}  // namespace tessaro
