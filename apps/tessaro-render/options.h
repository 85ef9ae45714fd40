// The command line of tessaro-render: every parameter of the parameter
// window as an option that accepts exactly the items its list offers.
// Parsing does no I/O; errors come back as one line of text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/settings.h"
#include "render/picture_file.h"
#include "render/window_size.h"
#include "scene/random_source.h"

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
    Settings settings;  // lists, data number text and object switches
    bool dataGiven = false;  // false: a new data number is picked from the clock
    std::optional<DataRange> dataRange;  // a batch, instead of one data number
    std::optional<Shard> shard;          // only a share of the batch
    std::optional<std::uint64_t> seed;   // the scene from this seed, not from the data number
    std::string fromPath;  // not empty: the file whose settings come before these options
    int samples = 1;       // each traced pixel the average of samples x samples traces
    PixelSize screen{1920, 1080};
    std::optional<PixelSize> window;  // the client size, instead of the size code's share of the screen
    std::string outPath;   // empty: "tessaro-<data number>.<format>"; "-": standard output
    PictureFormat format = PictureFormat::Bmp;  // from --format or the extension of --out
    bool formatGiven = false;  // --format was given
    std::string dumpPath;  // empty: no scene dump
    std::string reportPath;  // empty: no run report
    std::string seriesDir;   // not empty: an automatic series saved into this folder
    std::optional<PixelPoint> explain;  // print this pixel's story instead of drawing the picture
    bool brief = false;                 // the story without the objects that were not hit
    std::string explainFormat = "text";  // text or json
    std::string component;  // empty: the picture; else the one light term or quantity drawn alone
    int threads = 0;       // 0: one per core
    bool quiet = false;
    bool libraryList = false;     // print the library's entries instead of drawing
    bool favouritesOnly = false;  // ... only the favourites
    bool help = false;
    bool version = false;
};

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

// The usage text of --help: every option with its allowed values and default.
std::string UsageText();

// The manual page tessaro-render.1, in roff, from the same option table as
// the usage text.
std::string ManPage(const std::string& version);

// "WIDTHxHEIGHT" with each side 1..32767; nothing for any other text.
std::optional<PixelSize> ParseSize(std::string_view text);

// The values a list offers, in list order, with runs of consecutive whole
// numbers shortened: "1, 2, 4, 8, 16, 32", "2 to 50".
std::string AllowedText(const ChoiceList& list);

// The picture's size: --window, or the size code's share of the screen.
PixelSize ClientSize(const Options& options);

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

// The settings of a picture for its PNG text chunks: the program and
// `version`, the data number, the value of every list (as its option takes
// it), the three switches, the window size, the samples per axis when more
// than 1 and, for a picture drawn from a seed (--seed, or a later picture of
// a series), that seed.
std::vector<PictureText> PictureTexts(const Options& options, const std::string& version, PixelSize window,
                                      std::optional<std::uint64_t> seed);

// The options, each as "--name=value", that set what PictureTexts wrote:
// the data number, every list, the switches, the window, the samples and
// the seed.
// Other keywords are passed over. The values are left for ParseOptions to
// check; a setting that is missing, or a switch neither on nor off, throws
// Failure naming it.
std::vector<std::string> ArgumentsOfTexts(const std::vector<PictureText>& texts);

}  // namespace tessaro
