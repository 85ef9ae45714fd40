/*
 * Reads tessaro-render's command line into Options and produces the help text, the manual page and
 * the PNG text chunks from one table of option rows. ParseOptions walks the arguments, finds each
 * row by long name or short letter, and hands the value to Apply, whose branch is picked by the
 * row's Kind; flags go to SetFlag instead. Once every argument is read, ResolveFormat settles the
 * picture format from --out and --format, CheckCombinations refuses options that clash, and the
 * window size from the screen and size code is checked. UsageText and ManPage walk the same table
 * in its order, using AllowedFor and DefaultFor. ArgumentsOfTexts turns a picture's text chunks
 * back into --name=value arguments, the form ParseOptions reads.
 */
#include "options.h"

#include <array>

#include "render/desktop_save.h"
#include "scene/conversions.h"
#include "scene/random_source.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// The kind picks the branch of Apply that reads the value and the text AllowedFor and DefaultFor
// give for the row.
enum class Kind { Data, DataRange, Shard, Seed, List, Triple, Size, Samples, Path, Format, Threads, Flag };

// One row of Definitions. For a List row only lists[0] is used; a Triple row uses all three, in
// the order of the letters of its valueName. Other kinds leave lists zeroed and never read it.
struct OptionDef {
    std::string_view name;  // without the leading "--"
    char shortName;         // the letter after "-", or 0
    Kind kind;
    std::array<int, 3> lists;  // the lists a List or Triple option selects in
    std::string_view valueName;
    std::string_view help;
};

constexpr int MaxThreads = 1024;
// Largest width or height ParseSize accepts, for --screen and --window alike.
constexpr int MaxSide = 32767;
// Data numbers of a batch have at most 15 digits: their texts are plain digits.
constexpr std::int64_t MaxRangeNumber = 999'999'999'999'999;
constexpr std::int64_t MaxShards = 1'000'000;

// Rows in the order --help and the manual page list them. ArgumentsOfTexts looks up each Data,
// List and Triple row's name as a keyword of the picture texts, so renaming such a row also
// changes the keyword it needs. Apply's Path branch tells rows apart by name and treats any Path
// row it does not name as --series.
constexpr OptionDef Definitions[] = {
    {"data", 0, Kind::Data, {}, "TEXT", "data number that seeds the scene; the same number gives the same picture"},
    {"data-range", 0, Kind::DataRange, {}, "A..B",
     "a batch: one picture for every data number from A to B, each as --data would draw it; {data} in --out, "
     "--dump-scene and --report stands for the number"},
    {"shard", 0, Kind::Shard, {}, "I/N",
     "draw only every N-th picture of the batch, from the I-th on (I counts from 0), for job arrays"},
    {"seed", 0, Kind::Seed, {}, "HEX", "draw the scene from this random seed, as --series prints it"},
    {"quality", 0, Kind::List, {List::Quality}, "N", "quality step: edge of the traced blocks; 1 traces every pixel"},
    {"size-code", 0, Kind::List, {List::Size}, "N",
     "share of the screen (100 all of it, 99 two thirds, 97 a half, 95 a third, 93 a quarter, 90 a sixth); "
     "also scales the view"},
    {"screen", 0, Kind::Size, {}, "WxH", "screen size in pixels that the size code takes its share of"},
    {"window", 0, Kind::Size, {}, "WxH", "picture size in pixels instead of the share of the screen"},
    {"objects", 0, Kind::List, {List::ObjectCount}, "N", "number of objects"},
    {"spread", 0, Kind::Triple, {List::SpreadX, List::SpreadY, List::SpreadZ}, "X,Y,Z",
     "spread of the object positions along x, y and z"},
    {"eye", 0, Kind::Triple, {List::EyeX, List::EyeY, List::EyeZ}, "X,Y,Z", "eye position; it looks at the origin"},
    {"zoom", 0, Kind::List, {List::Zoom}, "N", "zoom"},
    {"color", 0, Kind::Triple, {List::Red, List::Green, List::Blue}, "R,G,B", "colour level of red, green and blue"},
    {"ambient", 0, Kind::List, {List::Ambient}, "N", "ambient light level"},
    {"diffuse", 0, Kind::List, {List::Diffuse}, "N", "diffuse light level"},
    {"mirror", 0, Kind::List, {List::Mirror}, "N", "mirror level: weight of reflections"},
    {"highlight", 0, Kind::List, {List::Highlight}, "N", "highlight level"},
    {"sharpness", 0, Kind::List, {List::Sharpness}, "N", "sharpness of the highlights"},
    {"samples", 0, Kind::Samples, {}, "N",
     "anti-aliasing: each traced pixel is the average of N x N traces spread evenly over it"},
    {"no-ground", 0, Kind::Flag, {}, "", "leave out the ground"},
    {"no-spheres", 0, Kind::Flag, {}, "", "leave out the ellipsoids"},
    {"no-cubes", 0, Kind::Flag, {}, "", "leave out the boxes"},
    {"out", 'o', Kind::Path, {}, "FILE",
     "picture file: .bmp a 24-bit BMP, .png a PNG with the settings inside; - standard output"},
    {"format", 0, Kind::Format, {}, "bmp|png", "picture format of a name without an extension and of -"},
    {"from", 0, Kind::Path, {}, "FILE",
     "re-make the picture of a PNG written by tessaro-render, or of a --dump-scene file; the options beside it "
     "override the file's"},
    {"dump-scene", 0, Kind::Path, {}, "FILE", "also write the scene's settings, tables and view as JSON"},
    {"report", 0, Kind::Path, {}, "FILE", "also write the run report (UTF-8, CR LF line ends)"},
    {"series", 0, Kind::Path, {}, "DIR",
     "automatic series: pictures 1 to 10 saved into DIR as Tessaro<hhnnss>.BMP, the 11th to --out; prints each "
     "file with the --data or --seed that draws it again"},
    {"threads", 'j', Kind::Threads, {}, "N", "threads to trace on; the picture is the same for every count"},
    {"quiet", 'q', Kind::Flag, {}, "", "print nothing but errors"},
    {"help", 'h', Kind::Flag, {}, "", "show this text and exit"},
    {"version", 'V', Kind::Flag, {}, "", "show the version and exit"},
};

// Linear search from the top; the first row with the name wins, and an empty or unknown name gives
// null.
const OptionDef* FindDefinition(std::string_view name) {
    for (const OptionDef& def : Definitions)
        if (def.name == name) return &def;
    return nullptr;
}

// Rows without a short letter hold 0, so the nonzero test keeps a NUL character in an argument
// from matching them.
const OptionDef* FindShort(char letter) {
    for (const OptionDef& def : Definitions)
        if (def.shortName != 0 && def.shortName == letter) return &def;
    return nullptr;
}

std::string Option(const OptionDef& def) { return "--" + std::string(def.name); }

// The axis letters of a triple option: "X,Y,Z" gives X, Y and Z.
std::string_view Axis(const OptionDef& def, int axis) { return def.valueName.substr(2 * axis, 1); }

// Example: if X and Y both allow "1 to 9" and Z allows "0 to 5", the text is "X, Y: 1 to 9; Z: 0
// to 5"; if all three agree it is "1 to 9 each". `done` marks axes already named beside an earlier
// one so they are skipped later.
std::string TripleAllowedText(const OptionDef& def, const Settings& settings) {
    // Axes that offer the same values are named together: "X, Y: ...; Z: ...".
    std::array<std::string, 3> allowed;
    // def.lists holds indices into settings.lists; the allowed values come from the settings
    // passed in, which AllowedFor gives as a default-constructed Settings.
    for (int axis = 0; axis < 3; ++axis) allowed[axis] = AllowedText(settings.lists[def.lists[axis]]);
    if (allowed[0] == allowed[1] && allowed[1] == allowed[2]) return allowed[0] + " each";
    std::string text;
    std::array<bool, 3> done{};
    for (int axis = 0; axis < 3; ++axis) {
        if (done[axis]) continue;
        if (!text.empty()) text += "; ";
        text += Axis(def, axis);
        for (int other = axis + 1; other < 3; ++other)
            if (allowed[other] == allowed[axis]) {
                text += ", " + std::string(Axis(def, other));
                done[other] = true;
            }
        text += ": " + allowed[axis];
    }
    return text;
}

// The allowed values come from a Settings built once with its defaults, never from the options
// being parsed, so messages and --help show the same text.
std::string AllowedFor(const OptionDef& def) {
    static const Settings fresh;
    switch (def.kind) {
        case Kind::Data: return "a data number such as 4711";
        case Kind::DataRange: return "FIRST..LAST, whole numbers of up to 15 digits, FIRST <= LAST";
        case Kind::Shard: return "I/N, 0 <= I < N <= " + std::to_string(MaxShards);
        case Kind::Seed: return "up to 16 hexadecimal digits, such as 0x3A9F00C2D4E5B617";
        case Kind::List: return AllowedText(fresh.lists[def.lists[0]]);
        case Kind::Triple: return TripleAllowedText(def, fresh);
        case Kind::Size: return "WIDTHxHEIGHT, each 1 to " + std::to_string(MaxSide);
        case Kind::Samples: return "1 to " + std::to_string(MaxSamples);
        case Kind::Path: return def.name == "out" ? "a file name, or - for standard output" : "a file name";
        case Kind::Format: return "bmp, png";
        case Kind::Threads: return "1 to " + std::to_string(MaxThreads);
        case Kind::Flag: return "no value";
    }
    // Only reached by a value outside the enumerators; every enumerator returns inside the switch.
    return {};
}

// For List and Triple rows the default is the item a fresh Settings has selected; a Triple joins
// its three with commas, as the option takes them.
std::string DefaultFor(const OptionDef& def) {
    static const Settings fresh;
    switch (def.kind) {
        case Kind::Data: return "a new number from the clock, printed";
        case Kind::DataRange: return "one picture";
        case Kind::Shard: return "0/1, the whole batch";
        case Kind::Seed: return "the data number's scene";
        case Kind::List: return SelectedValue(fresh, def.lists[0]);
        case Kind::Triple:
            return SelectedValue(fresh, def.lists[0]) + "," + SelectedValue(fresh, def.lists[1]) + "," +
                   SelectedValue(fresh, def.lists[2]);
        case Kind::Size: return def.name == "screen" ? "1920x1080" : "the size code's share of the screen";
        case Kind::Samples: return "1, one trace per pixel";
        case Kind::Path:
            if (def.name == "out") return "tessaro-<data number>.<format>";
            if (def.name == "from") return "none; the options alone";
            return "none";
        case Kind::Format: return "from the name's extension, else bmp";
        case Kind::Threads: return "one per core";
        // Flags have no default; UsageText and ManPage skip the default line for them.
        case Kind::Flag: return {};
    }
    return {};
}

// An empty value gets its own wording, since "  is not offered" would show nothing.
std::string NotOffered(const OptionDef& def, std::string_view value) {
    if (value.empty()) return Option(def) + ": empty value; allowed: " + AllowedFor(def);
    return Option(def) + ": " + std::string(value) + " is not offered; allowed: " + AllowedFor(def);
}

// Selects the item whose value the text names; false when the text is not a
// number or no item has its value.
bool SelectListValue(ChoiceList& list, std::string_view text) {
    // StrictValueOfText throws Failure on text that is not a number; catching it here lets every
    // caller report one "not offered" error instead.
    try {
        return list.SelectValue(StrictValueOfText(text));
    } catch (const Failure&) {
        return false;
    }
}

// Accepts plain decimal digits only: no sign, space or other character, and not the empty text.
// Leading zeros are allowed ("007" gives 7). The bound is checked after each digit, so a long text
// stops before it can overflow: with max 1024, "1025" fails at its fourth digit.
std::optional<std::int64_t> ParseWhole(std::string_view text, std::int64_t max) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

std::optional<int> ParseCount(std::string_view text, int max) {
    const std::optional<std::int64_t> value = ParseWhole(text, max);
    if (!value) return std::nullopt;
    // The cast cannot lose digits: ParseWhole kept the value at or under `max`, an int.
    return static_cast<int>(*value);
}

// A whole number with an optional minus sign, at most `max` either way.
std::optional<std::int64_t> ParseSigned(std::string_view text, std::int64_t max) {
    // "-" alone leaves an empty text, which ParseWhole refuses; "+5" and "--5" are refused too,
    // while "-0" gives 0.
    const bool negative = text.starts_with('-');
    const std::optional<std::int64_t> value = ParseWhole(negative ? text.substr(1) : text, max);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

std::optional<DataRange> ParseDataRange(std::string_view text) {
    // Splits at the first "..": "-5..-2" gives -5 and -2, "1..2..3" fails because "2..3" is not a
    // number, "..5" fails on the empty first part, and "5..3" fails because first exceeds last.
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> first = ParseSigned(text.substr(0, dots), MaxRangeNumber);
    const std::optional<std::int64_t> last = ParseSigned(text.substr(dots + 2), MaxRangeNumber);
    if (!first || !last || *first > *last) return std::nullopt;
    return DataRange{*first, *last};
}

std::optional<Shard> ParseShard(std::string_view text) {
    // "2/4" gives index 2 of 4 shards; "4/4" fails because the index must be below the count, and
    // "0/0" fails on count < 1.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> index = ParseWhole(text.substr(0, slash), MaxShards);
    const std::optional<std::int64_t> count = ParseWhole(text.substr(slash + 1), MaxShards);
    if (!index || !count || *count < 1 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

// The 0x or 0X prefix is optional and letters may be either case: "ff" and "0xFF" both give 255.
// "0x" alone is empty after the prefix and fails.
std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t seed = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Each digit shifts in four bits; with at most 16 digits the value fills at most 64 bits,
        // so nothing is shifted out.
        seed = seed << 4 | static_cast<std::uint64_t>(digit);
    }
    return seed;
}

// Applies one option with its value; the error line, or empty.
std::string Apply(const OptionDef& def, std::string_view value, Options& options) {
    // Flags never reach here with an effect: ParseOptions and ParseShort send them to SetFlag.
    Settings& settings = options.settings;
    switch (def.kind) {
        case Kind::Data:
            // One number and a batch exclude each other: the later one counts.
            settings.dataNumber = std::string(value);
            options.dataGiven = true;
            options.dataRange.reset();
            return {};
        case Kind::DataRange:
            // A bad range leaves dataRange empty as well as returning the error, and the caller
            // stops at the error.
            options.dataRange = ParseDataRange(value);
            if (!options.dataRange) return NotOffered(def, value);
            // Clearing dataGiven keeps "the later one counts": a --data before --data-range no
            // longer marks a single number as given.
            options.dataGiven = false;
            return {};
        case Kind::Shard:
            options.shard = ParseShard(value);
            if (!options.shard) return NotOffered(def, value);
            return {};
        case Kind::Seed:
            options.seed = ParseSeed(value);
            if (!options.seed) return NotOffered(def, value);
            return {};
        case Kind::List:
            if (!SelectListValue(settings.lists[def.lists[0]], value)) return NotOffered(def, value);
            return {};
        // Needs exactly two commas. For the first two axes a comma must be found, for the third
        // none may be left: "1,2,3" splits into 1, 2 and 3; "1,2" fails at the second axis and
        // "1,2,3,4" at the third.
        case Kind::Triple: {
            std::array<std::string_view, 3> parts;
            std::size_t start = 0;
            for (int axis = 0; axis < 3; ++axis) {
                const std::size_t comma = value.find(',', start);
                if ((axis < 2) == (comma == std::string_view::npos))
                    return Option(def) + ": " + std::string(value) + " is not three values " +
                           std::string(def.valueName) + "; allowed: " + AllowedFor(def);
                parts[axis] = value.substr(start, axis < 2 ? comma - start : std::string_view::npos);
                start = comma + 1;
            }
            // Axes are selected in order, so when Y is refused X's list has already taken its
            // value; ParseOptions stops at the first error, so no half-set triple is used.
            for (int axis = 0; axis < 3; ++axis) {
                if (SelectListValue(settings.lists[def.lists[axis]], parts[axis])) continue;
                std::string error = Option(def) + ": " + std::string(Axis(def, axis));
                // An empty part, as in "1,,3", is reported as missing rather than not offered.
                if (parts[axis].empty()) {
                    error += " is missing";
                } else {
                    error += ' ';
                    error += parts[axis];
                    error += " is not offered";
                }
                return error + "; allowed: " + AllowedFor(def);
            }
            return {};
        }
        case Kind::Size: {
            const std::optional<PixelSize> size = ParseSize(value);
            if (!size) return NotOffered(def, value);
            (def.name == "screen" ? options.screen : options.window.emplace()) = *size;
            return {};
        }
        case Kind::Path:
            // An empty name is refused for every path option, including --out= with nothing after
            // the sign.
            if (value.empty()) return Option(def) + ": empty file name; allowed: " + AllowedFor(def);
            if (def.name == "out") options.outPath = value;
            else if (def.name == "dump-scene") options.dumpPath = value;
            else if (def.name == "report") options.reportPath = value;
            else if (def.name == "from") options.fromPath = value;
            else options.seriesDir = value;
            return {};
        case Kind::Format:
            // formatGiven lets ResolveFormat tell a format asked for from the default when it
            // compares with the --out extension.
            if (value == "bmp") options.format = PictureFormat::Bmp;
            else if (value == "png") options.format = PictureFormat::Png;
            else return NotOffered(def, value);
            options.formatGiven = true;
            return {};
        case Kind::Samples: {
            // Zero is refused: ParseCount accepts "0", so the lower bound is checked here.
            const std::optional<int> count = ParseCount(value, MaxSamples);
            if (!count || *count < 1) return NotOffered(def, value);
            options.samples = *count;
            return {};
        }
        case Kind::Threads: {
            const std::optional<int> count = ParseCount(value, MaxThreads);
            if (!count || *count < 1) return NotOffered(def, value);
            options.threads = *count;
            return {};
        }
        // Flag rows carry no value; SetFlag handles them.
        case Kind::Flag: break;
    }
    return {};
}

// Matched by row name; a Flag row whose name is not listed here would change nothing.
void SetFlag(const OptionDef& def, Options& options) {
    if (def.name == "no-ground") options.settings.switches.ground = false;
    else if (def.name == "no-spheres") options.settings.switches.spheres = false;
    else if (def.name == "no-cubes") options.settings.switches.cubes = false;
    else if (def.name == "quiet") options.quiet = true;
    else if (def.name == "help") options.help = true;
    else if (def.name == "version") options.version = true;
}

}  // namespace

// Splits at the first lower-case 'x': "1920x1080" gives 1920 by 1080, while "1920X1080", "0x5" and
// "40000x10" fail (wrong letter, zero side, side over MaxSide).
std::optional<PixelSize> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = ParseCount(text.substr(0, x), MaxSide);
    const std::optional<int> height = ParseCount(text.substr(x + 1), MaxSide);
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    return PixelSize{*width, *height};
}

// Example: values 1, 2, 3, 4, 5, 8 read "1 to 5, 8"; 10, 20, 30, 40 read "10 to 40 in steps of
// 10"; three values in steps, or values that fall or repeat, are listed one by one.
std::string AllowedText(const ChoiceList& list) {
    std::vector<double> values;
    for (const std::string& item : list.Items()) values.push_back(ValueOfText(item));
    std::string text;
    for (std::size_t i = 0; i < values.size();) {
        // At least four values rising in equal steps read "first to last",
        // with the step named when it is not 1.
        std::size_t end = i + 1;
        // A run starts only on a rise; `end` then moves on while each gap equals the first, so it
        // stops one past the run's last value.
        if (end < values.size() && values[end] > values[i]) {
            const double step = values[end] - values[i];
            while (end < values.size() && values[end] - values[end - 1] == step) ++end;
        }
        if (!text.empty()) text += ", ";
        // Runs of three or fewer are written value by value: only the first value is written, and
        // the loop goes on from the next one.
        if (end - i >= 4) {
            const double step = values[i + 1] - values[i];
            text += TextOfNumber(values[i]);
            text += " to ";
            text += TextOfNumber(values[end - 1]);
            if (step != 1) {
                text += " in steps of ";
                text += TextOfNumber(step);
            }
            i = end;
        } else {
            text += TextOfNumber(values[i]);
            ++i;
        }
    }
    return text;
}

// An explicit --window wins; otherwise the size code takes its share of the screen, which can
// round to zero (checked in ParseOptions).
PixelSize ClientSize(const Options& options) {
    if (options.window) return *options.window;
    return RenderWindowSize(options.screen, SizeCodeOf(options.settings));
}

// Any format other than Png is named "bmp".
std::string_view FormatName(PictureFormat format) { return format == PictureFormat::Png ? "png" : "bmp"; }

namespace {

// The extension of the last name in `path`, lower case, without its dot;
// empty for none (a leading dot starts a hidden name, not an extension).
std::string Extension(std::string_view path) {
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // Examples: "pics/a.PNG" gives "png", "pics.d/name" gives none, ".png" gives none (hidden
    // name), and "a." gives an empty extension, which callers read as none.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Settles the picture format from --out and --format; the error line or empty.
std::string ResolveFormat(Options& options) {
    // Standard output and names without an extension keep the format from --format or the default;
    // a name with an extension decides the format itself.
    const std::string extension = options.outPath == "-" ? "" : Extension(options.outPath);
    if (extension.empty()) return {};
    PictureFormat named;
    if (extension == "bmp") named = PictureFormat::Bmp;
    else if (extension == "png") named = PictureFormat::Png;
    else
        return "--out: " + options.outPath + " is not a picture name; allowed: names ending in .bmp or .png, " +
               "or --format bmp or png";
    // A --format that agrees with the extension is accepted: "-o a.png --format png" passes, "-o
    // a.png --format bmp" fails.
    if (options.formatGiven && options.format != named)
        return "--format: " + std::string(FormatName(options.format)) + " does not match --out " + options.outPath;
    options.format = named;
    return {};
}

// Parses one short option argument ("-q", "-qV", "-j4", "-o FILE"): flags
// may be bundled, and a letter that takes a value takes the rest of the
// argument or the next one. Returns the error line, or empty.
std::string ParseShort(const std::vector<std::string>& args, std::size_t& i, Options& options, bool& stop) {
    // Example "-qj4": q is a flag and is set, then j takes the rest, "4". In "-o FILE" the value
    // is the next argument and `i` moves past it, so the caller's loop does not read it again. A
    // value may itself start with a dash, as in "-o -".
    const std::string_view arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionDef* def = FindShort(arg[k]);
        if (def == nullptr) return "-" + std::string(1, arg[k]) + ": unknown option; see --help";
        if (def->kind == Kind::Flag) {
            SetFlag(*def, options);
            // --help or --version ends parsing at once: later letters and arguments are not read,
            // and ParseOptions skips its final checks.
            if (options.help || options.version) {
                stop = true;
                return {};
            }
            continue;
        }
        std::string_view value;
        if (k + 1 < arg.size()) value = arg.substr(k + 1);
        else if (i + 1 < args.size()) value = args[++i];
        else return Option(*def) + ": missing value; allowed: " + AllowedFor(*def);
        return Apply(*def, value, options);
    }
    return {};
}

}  // namespace

// Every "{data}" is replaced by SafeNamePart of the data number; the search resumes after each
// mark in the original path, so the inserted text is never scanned again.
std::string WithDataNumber(const std::string& path, const Options& options) {
    constexpr std::string_view mark = "{data}";
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = path.find(mark, start)) != std::string::npos; start = at + mark.size())
        out += path.substr(start, at - start) + SafeNamePart(options.settings.dataNumber);
    return out + path.substr(start);
}

std::string OutputPath(const Options& options) {
    // A given --out is used with its marks filled in; otherwise the name is "tessaro-", the stem
    // and the format's extension.
    if (!options.outPath.empty()) return WithDataNumber(options.outPath, options);
    // A scene drawn from a seed is named after it too: the data number alone
    // would name another picture.
    std::string stem = SafeNamePart(options.settings.dataNumber);
    if (options.seed) stem += (stem.empty() ? "" : "-") + SeedText(*options.seed);
    return "tessaro-" + stem + "." + std::string(FormatName(options.format));
}

// The shard holds the range's pictures at offsets index, index + count, ..., so the size is the
// ceiling of (pictures - index) / count. Example: range 1..10, shard 3/4 gives (10 - 3 + 3) / 4 =
// 2 pictures; with range 1..2, shard 5/8 has none.
std::int64_t ShardSize(const DataRange& range, const Shard& shard) {
    const std::int64_t pictures = range.last - range.first + 1;
    if (shard.index >= pictures) return 0;
    return (pictures - shard.index + shard.count - 1) / shard.count;
}

// The k-th picture of the shard, k from 0 to ShardSize - 1: for range 1..10 and shard 3/4, k = 0
// gives 4 and k = 1 gives 8.
std::int64_t ShardNumber(const DataRange& range, const Shard& shard, std::int64_t k) {
    return range.first + shard.index + k * shard.count;
}

namespace {

// Options that only make sense together, or not together; the error line or
// empty.
std::string CheckCombinations(const Options& options) {
    // Checks run in this order and the first failure is the one reported.
    if (options.shard && !options.dataRange) return "--shard: takes a share of a batch; give --data-range too";
    // Without --data or --seed a number is picked before the picture is
    // named, so only a given one can leave {data} an empty name.
    if (!options.dataRange && !options.outPath.empty() && (options.dataGiven || options.seed) &&
        OutputPath(options).empty())
        return "--out: " + options.outPath + " names no file with the data number \"" +
               options.settings.dataNumber + "\"; give --data a number";
    // Every check below applies to batches only.
    if (!options.dataRange) return {};
    if (options.seed) return "--seed: draws one scene, which --data-range would repeat; leave one of them out";
    if (!options.seriesDir.empty()) return "--series: does not go with --data-range; leave one of them out";
    const std::pair<std::string_view, const std::string*> named[] = {
        {"--out", &options.outPath}, {"--dump-scene", &options.dumpPath}, {"--report", &options.reportPath}};
    // An empty path means the option was not given and needs no mark.
    for (auto [option, path] : named)
        if (!path->empty() && path->find("{data}") == std::string::npos)
            return std::string(option) + ": " + *path + " would be the same file for every picture of the batch; " +
                   "put {data} in its name, e.g. pics/tessaro-{data}.png";
    return {};
}

}  // namespace

// Returns at the first error with the message in parsed.error; an empty error means the options
// are complete and checked.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Only the first "--" ends the options; afterwards any argument, a second "--" included,
        // is refused by the test below.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Bare words and a lone "-" are refused; "-" is accepted only as the value of an option.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // No option takes a bare argument.
            parsed.error = std::string(arg) + ": unexpected argument; see --help";
            return parsed;
        }
        if (arg[1] != '-') {
            bool stop = false;
            parsed.error = ParseShort(args, i, options, stop);
            if (!parsed.error.empty() || stop) return parsed;
            continue;
        }
        // The name ends at the first '=': "--out=a=b" names "out" with the value "a=b", and "--=x"
        // names the empty option, which is unknown.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
        const OptionDef* def = FindDefinition(name);
        if (def == nullptr) {
            parsed.error = "--" + std::string(name) + ": unknown option; see --help";
            return parsed;
        }
        // Returning at once on --help or --version skips the format, combination and size checks,
        // so those show their text even beside options that would clash.
        if (def->kind == Kind::Flag) {
            if (equals != std::string_view::npos) {
                parsed.error = Option(*def) + ": takes no value";
                return parsed;
            }
            SetFlag(*def, options);
            if (options.help || options.version) return parsed;
            continue;
        }
        // A value after '=' may be empty and is judged by Apply; without '=' the next argument is
        // taken whatever it starts with, so "--out -" names standard output.
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            parsed.error = Option(*def) + ": missing value; allowed: " + AllowedFor(*def);
            return parsed;
        }
        parsed.error = Apply(*def, value, options);
        if (!parsed.error.empty()) return parsed;
    }

    parsed.error = ResolveFormat(options);
    if (!parsed.error.empty()) return parsed;
    parsed.error = CheckCombinations(options);
    if (!parsed.error.empty()) return parsed;
    // The size code's share of a small screen can round to nothing.
    if (!options.window) {
        const PixelSize client = ClientSize(options);
        if (client.width < 1 || client.height < 1) {
            const std::string screen = std::to_string(options.screen.width) + "x" +
                                       std::to_string(options.screen.height);
            parsed.error = "--screen: " + screen + " is too small for size code " +
                           SelectedValue(options.settings, List::Size) + " (the window would be " +
                           std::to_string(client.width) + "x" + std::to_string(client.height) + ")";
        }
    }
    return parsed;
}

namespace {

// Width of a --help line and the column where option descriptions start.
constexpr std::size_t HelpColumns = 80;
constexpr std::size_t HelpIndent = 24;

// `text` as lines of at most HelpColumns, the first after `head` (padded to
// the indent), the others indented; words longer than a line stay whole.
std::string Wrapped(std::string head, std::string_view text) {
    // A head that leaves no space before the indent gets a line of its own: "  -o, --out FILE" is
    // 16 characters and is padded to 24, while a 24-character head would stand alone. An empty
    // head, as for the allowed and default lines, becomes the bare indent.
    const std::string indent(HelpIndent, ' ');
    if (head.size() + 1 > HelpIndent) head += "\n" + indent;
    else head.resize(HelpIndent, ' ');
    std::string out = head;
    std::size_t column = HelpIndent;
    bool lineEmpty = true;
    // Words are split at single spaces and never broken; a word too long for a line still goes on
    // it alone.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // The first word of a line is always placed, so an overlong word cannot loop forever.
        if (!lineEmpty && column + 1 + word.size() > HelpColumns) {
            out += "\n" + indent;
            column = HelpIndent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
        start = end + 1;
    }
    return out + "\n";
}

std::string OptionHead(const OptionDef& def) {
    // "  -o, " and six spaces are the same width, so long names line up whether or not the row has
    // a short letter.
    std::string head = def.shortName != 0 ? std::string("  -") + def.shortName + ", " : std::string(6, ' ');
    head += Option(def);
    if (!def.valueName.empty()) {
        head += ' ';
        head += def.valueName;
    }
    return head;
}

}  // namespace

// Flags get only their help line; List, Triple, Format and Samples rows also get their allowed
// values, and every non-flag row gets its default.
std::string UsageText() {
    std::string text =
        "Usage: tessaro-render [OPTION]...\n"
        "Traces one picture of a random scene of boxes and ellipsoids on a checkered\n"
        "ground and saves it. Every value is one that the parameter window offers.\n"
        "Long options take their value as --opt VALUE or --opt=VALUE; -- ends them.\n"
        "\n";
    for (const OptionDef& def : Definitions) {
        text += Wrapped(OptionHead(def), def.help);
        if (def.kind == Kind::Flag) continue;
        if (def.kind == Kind::List || def.kind == Kind::Triple || def.kind == Kind::Format ||
            def.kind == Kind::Samples)
            text += Wrapped("", "allowed: " + AllowedFor(def));
        text += Wrapped("", "default: " + DefaultFor(def));
    }
    text +=
        "\n"
        "Exit status: 0 done; 1 a file could not be written or the picture could not\n"
        "be drawn (in a batch: any picture); 2 a bad command line or --from file, or a\n"
        "picture too large for the memory available; 128 + N ended by signal N\n"
        "(nothing partial is left).\n";
    return text;
}

namespace {

// Text for roff: backslashes and minus signs escaped, and a line that would
// start with a control character guarded.
std::string Roff(std::string_view text) {
    // Backslashes become \e and minus signs \- so roff prints them literally. A leading '.' or
    // '\'' would make roff read the text as a request, so \& is put before it; only the start of
    // the whole text is checked.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

}  // namespace

std::string ManPage(const std::string& version) {
    // The date field of .TH is left empty; the version goes into the footer.
    std::string page = ".TH TESSARO\\-RENDER 1 \"\" \"tessaro-render " + version + "\" \"User Commands\"\n";
    page +=
        ".SH NAME\n"
        "tessaro\\-render \\- draw a picture of a random scene without a window\n"
        ".SH SYNOPSIS\n"
        ".B tessaro\\-render\n"
        "[\\fIOPTION\\fR]...\n"
        ".SH DESCRIPTION\n"
        "Traces one picture of a random scene of boxes and ellipsoids on a checkered ground, through the same "
        "render job as the desktop program Tessaro, and saves it. Every value is one that the parameter window "
        "offers. The same data number with the same values always gives the same picture, on every machine and "
        "for any number of threads.\n"
        ".PP\n"
        "Long options take their value as \\fB\\-\\-opt\\fR \\fIVALUE\\fR or \\fB\\-\\-opt=\\fIVALUE\\fR; "
        "short flags may be bundled (\\fB\\-qj4\\fR), and \\fB\\-\\-\\fR ends the options.\n"
        ".SH OPTIONS\n";
    // Picks the same rows for Allowed and Default lines as UsageText does, so the two texts list
    // the same facts.
    for (const OptionDef& def : Definitions) {
        // Appended piece by piece: GCC 12 warns wrongly about literal + string here.
        page += ".TP\n";
        if (def.shortName != 0) (page += "\\fB\\-") += std::string(1, def.shortName) += "\\fR, ";
        ((page += "\\fB") += Roff(Option(def))) += "\\fR";
        if (!def.valueName.empty()) ((page += " \\fI") += Roff(def.valueName)) += "\\fR";
        ((page += '\n') += Roff(def.help)) += ".\n";
        if (def.kind == Kind::Flag) continue;
        if (def.kind == Kind::List || def.kind == Kind::Triple || def.kind == Kind::Format ||
            def.kind == Kind::Samples)
            ((page += ".br\nAllowed: ") += Roff(AllowedFor(def))) += ".\n";
        ((page += ".br\nDefault: ") += Roff(DefaultFor(def))) += ".\n";
    }
    page +=
        ".SH OUTPUT\n"
        "The picture goes to \\fB\\-\\-out\\fR: a 24\\-bit BMP when the name ends in \\fI.bmp\\fR, a PNG when it "
        "ends in \\fI.png\\fR (either case); a name without an extension, and \\fB\\-\\fR for standard output, "
        "take \\fB\\-\\-format\\fR (BMP without it). Any other extension is refused.\n"
        ".PP\n"
        "Every output is checked before the picture is traced. A file is written in full under a name of its own "
        "and then takes the place of the old one in one step: a reader sees the old file or the new one, never "
        "part of one. A symbolic link is followed and stays; an existing FIFO or device, such as /dev/null or "
        "/dev/stdout, is written directly and never replaced. The pictures of a series never replace a file.\n"
        ".SH PNG TEXT\n"
        "A PNG carries the settings it was made with, as text chunks: \\fBSoftware\\fR (program and version), "
        "\\fBdata\\fR, one chunk per list option (\\fBquality\\fR, \\fBsize\\-code\\fR, \\fBobjects\\fR, "
        "\\fBspread\\fR, \\fBeye\\fR, \\fBzoom\\fR, \\fBcolor\\fR, \\fBambient\\fR, \\fBdiffuse\\fR, "
        "\\fBmirror\\fR, \\fBhighlight\\fR, \\fBsharpness\\fR) with the value the option takes, "
        "\\fBground\\fR, \\fBellipsoids\\fR and \\fBboxes\\fR (on or off), \\fBwindow\\fR (WIDTHxHEIGHT), "
        "\\fBsamples\\fR for an anti-aliased picture and, for a picture drawn from a seed (\\fB\\-\\-seed\\fR, or the last picture of a series), \\fBseed\\fR: the "
        "random seed it was drawn from. \\fB\\-\\-from\\fR reads them to draw the same picture again.\n"
        ".SH BATCHES\n"
        "\\fB\\-\\-data\\-range\\fR \\fIA..B\\fR draws one picture for every data number from A to B, each as "
        "\\fB\\-\\-data\\fR would draw it alone; \\fI{data}\\fR in the names of \\fB\\-\\-out\\fR, "
        "\\fB\\-\\-dump\\-scene\\fR and \\fB\\-\\-report\\fR stands for the number. \\fB\\-\\-shard\\fR "
        "\\fII/N\\fR draws pictures I, I + N, I + 2N, ... of the range only, counting from 0; the files are the same "
        "however the batch is cut. A picture that fails is reported and the batch goes on; the failed numbers are "
        "listed at the end.\n"
        ".SH EXIT STATUS\n"
        ".TP\n0\nThe picture and every other output were written.\n"
        ".TP\n1\nA file could not be written, or the picture could not be drawn; in a batch, any picture.\n"
        ".TP\n2\nA bad command line, a \\fB\\-\\-from\\fR file that cannot be read or holds no picture's "
        "settings, or a picture whose buffers would not fit in the memory available.\n"
        ".TP\n128 + N\nEnded by signal N. SIGINT, SIGTERM and SIGHUP leave no file behind, not even a "
        "temporary one; where the file system has unnamed files (O_TMPFILE) neither does SIGKILL.\n"
        ".SH EXAMPLES\n"
        ".EX\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-quality 1 \\-o a.png\n"
        "tessaro\\-render \\-\\-objects 50 \\-\\-mirror 9 \\-\\-window 1920x1080 \\-\\-quality 1 \\-o heavy.png\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-format png \\-o \\- | display\n"
        "tessaro\\-render \\-\\-from a.png \\-\\-window 3840x2160 \\-o big.png\n"
        "tessaro\\-render \\-\\-data\\-range 1..100 \\-\\-shard 0/4 \\-o 'pics/tessaro\\-{data}.png'\n"
        ".EE\n";
    return page;
}

std::vector<PictureText> PictureTexts(const Options& options, const std::string& version, PixelSize window,
                                      std::optional<std::uint64_t> seed) {
    // "Software" is always the first chunk, ahead of the settings.
    std::vector<PictureText> texts{{"Software", "tessaro-render " + version}};
    for (PictureText& text : SettingsTexts(options.settings, window, options.samples, seed))
        texts.push_back(std::move(text));
    return texts;
}

// Builds arguments in table order: a --name=value for each Data, List and Triple row from the
// chunk with the row's name, then the switches, the window, and samples and seed when present.
// Values are not checked here; ParseOptions checks them when it reads the arguments. A missing
// required chunk or a switch that is neither on nor off throws Failure.
std::vector<std::string> ArgumentsOfTexts(const std::vector<PictureText>& texts) {
    auto find = [&texts](std::string_view keyword) -> const std::string* {
        for (const PictureText& t : texts)
            if (t.keyword == keyword) return &t.text;
        return nullptr;
    };
    auto required = [&find](std::string_view keyword) -> const std::string& {
        const std::string* text = find(keyword);
        // The message reads as a reason about the picture, such as "it has no zoom setting".
        if (text == nullptr) throw Failure("it has no " + std::string(keyword) + " setting");
        return *text;
    };
    std::vector<std::string> args;
    for (const OptionDef& def : Definitions)
        if (def.kind == Kind::Data || def.kind == Kind::List || def.kind == Kind::Triple)
            args.push_back(Option(def) + "=" + required(def.name));
    const std::pair<std::string_view, std::string_view> switches[] = {
        {"ground", "--no-ground"}, {"ellipsoids", "--no-spheres"}, {"boxes", "--no-cubes"}};
    for (auto [keyword, off] : switches) {
        const std::string& value = required(keyword);
        // "on" adds no argument; only "off" maps to the option that turns the switch off.
        if (value == "off") args.emplace_back(off);
        else if (value != "on") throw Failure(std::string(keyword) + ": " + value + " is neither on nor off");
    }
    args.push_back("--window=" + required("window"));
    if (const std::string* samples = find("samples")) args.push_back("--samples=" + *samples);
    if (const std::string* seed = find("seed")) args.push_back("--seed=" + *seed);
    return args;
}

}  // namespace tessaro
