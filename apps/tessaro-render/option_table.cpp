#include <charconv>
#include <system_error>

#include "option_table.h"
#include "render/desktop_save.h"
#include "scene/conversions.h"
#include "scene/random_source.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

constexpr int MaxThreads = 1024;
constexpr int MaxSide = 32767;
// Data numbers of a batch have at most 15 digits: their texts are plain digits.
constexpr std::int64_t MaxRangeNumber = 999'999'999'999'999;
constexpr std::int64_t MaxShards = 1'000'000;

constexpr OptionDef Definitions[] = {
    {.name = "data", .kind = Kind::Data, .valueName = "TEXT",
     .help = "data number that seeds the scene; the same number gives the same picture"},
    {.name = "data-range", .kind = Kind::DataRange, .valueName = "A..B",
     .help = "a batch: one picture for every data number from A to B, each as --data would draw it; {data} in "
             "--out, --dump-scene and --report stands for the number"},
    {.name = "shard", .kind = Kind::Shard, .valueName = "I/N",
     .help = "draw only every N-th picture of the batch, from the I-th on (I counts from 0), for job arrays"},
    {.name = "seed", .kind = Kind::Seed, .valueName = "HEX",
     .help = "draw the scene from this random seed, as --series prints it"},
    {.name = "quality", .kind = Kind::List, .valueName = "N",
     .help = "quality step: edge of the traced blocks; 1 traces every pixel", .lists = {List::Quality}},
    {.name = "size-code", .kind = Kind::List, .valueName = "N",
     .help = "share of the screen (100 all of it, 99 two thirds, 97 a half, 95 a third, 93 a quarter, 90 a sixth); "
             "also scales the view",
     .lists = {List::Size}},
    {.name = "screen", .kind = Kind::Size, .valueName = "WxH",
     .help = "screen size in pixels that the size code takes its share of",
     .size = [](Options& options) -> PixelSize& { return options.screen; }, .byDefault = "1920x1080"},
    {.name = "window", .kind = Kind::Size, .valueName = "WxH",
     .help = "picture size in pixels instead of the share of the screen",
     .size = [](Options& options) -> PixelSize& { return options.window.emplace(); },
     .byDefault = "the size code's share of the screen"},
    {.name = "objects", .kind = Kind::List, .valueName = "N", .help = "number of objects",
     .lists = {List::ObjectCount}},
    {.name = "spread", .kind = Kind::Triple, .valueName = "X,Y,Z",
     .help = "spread of the object positions along x, y and z", .lists = {List::SpreadX, List::SpreadY, List::SpreadZ}},
    {.name = "eye", .kind = Kind::Triple, .valueName = "X,Y,Z", .help = "eye position; it looks at the origin",
     .lists = {List::EyeX, List::EyeY, List::EyeZ}},
    {.name = "zoom", .kind = Kind::List, .valueName = "N", .help = "zoom", .lists = {List::Zoom}},
    {.name = "color", .kind = Kind::Triple, .valueName = "R,G,B", .help = "colour level of red, green and blue",
     .lists = {List::Red, List::Green, List::Blue}},
    {.name = "ambient", .kind = Kind::List, .valueName = "N", .help = "ambient light level", .lists = {List::Ambient}},
    {.name = "diffuse", .kind = Kind::List, .valueName = "N", .help = "diffuse light level", .lists = {List::Diffuse}},
    {.name = "mirror", .kind = Kind::List, .valueName = "N", .help = "mirror level: weight of reflections",
     .lists = {List::Mirror}},
    {.name = "highlight", .kind = Kind::List, .valueName = "N", .help = "highlight level", .lists = {List::Highlight}},
    {.name = "sharpness", .kind = Kind::List, .valueName = "N", .help = "sharpness of the highlights",
     .lists = {List::Sharpness}},
    {.name = "samples", .kind = Kind::Count, .valueName = "N",
     .help = "anti-aliasing: each traced pixel is the average of N x N traces spread evenly over it",
     .count = &Options::samples, .maxCount = MaxSamples, .byDefault = "1, one trace per pixel",
     .showAllowed = true},
    {.name = "no-ground", .help = "leave out the ground",
     .flag = [](Options& options) { options.settings.switches.ground = false; }},
    {.name = "no-spheres", .help = "leave out the ellipsoids",
     .flag = [](Options& options) { options.settings.switches.spheres = false; }},
    {.name = "no-cubes", .help = "leave out the boxes",
     .flag = [](Options& options) { options.settings.switches.cubes = false; }},
    {.name = "out", .shortName = 'o', .kind = Kind::Path, .valueName = "FILE",
     .help = "picture file: .bmp a 24-bit BMP, .png a PNG with the settings inside; - standard output",
     .path = &Options::outPath, .allowed = "a file name, or - for standard output",
     .byDefault = "tessaro-<data number>.<format>"},
    {.name = "format", .kind = Kind::Format, .valueName = "bmp|png",
     .help = "picture format of a name without an extension and of -"},
    {.name = "from", .kind = Kind::Path, .valueName = "FILE",
     .help = "re-make the picture of a PNG written by tessaro-render, of a --dump-scene file, or with library:ID of "
             "an entry of the desktop program's library; the options beside it override the file's",
     .path = &Options::fromPath, .byDefault = "none; the options alone"},
    {.name = "dump-scene", .kind = Kind::Path, .valueName = "FILE",
     .help = "also write the scene's settings, tables and view as JSON", .path = &Options::dumpPath},
    {.name = "report", .kind = Kind::Path, .valueName = "FILE",
     .help = "also write the run report (UTF-8, CR LF line ends)", .path = &Options::reportPath},
    {.name = "series", .kind = Kind::Path, .valueName = "DIR",
     .help = "automatic series: pictures 1 to 10 saved into DIR as Tessaro<hhnnss>.BMP, the 11th to --out; prints "
             "each file with the --data or --seed that draws it again, and adds it to DIR/series.tsv with every "
             "option that does",
     .path = &Options::seriesDir},
    {.name = "explain", .kind = Kind::Point, .valueName = "X,Y",
     .help = "instead of drawing the picture, print the story of its pixel X,Y (from the top left): each ray, the "
             "objects tested, the hit, its material and light, the shadow, what each pass adds, and the rounding"},
    {.name = "brief", .help = "with --explain, leave out the objects tested that were not the hit",
     .flag = [](Options& options) { options.brief = true; }},
    {.name = "explain-format", .kind = Kind::Choice, .valueName = "text|json",
     .help = "how --explain prints the story: lines of text or one JSON document", .path = &Options::explainFormat,
     .allowed = "text|json", .byDefault = "text"},
    {.name = "component", .kind = Kind::Choice, .valueName = "TERM",
     .help = "draw one term of the picture alone: the ambient, diffuse or highlight sums, the shadow mask, what the "
             "reflections add, or the normals, hit distances or object numbers in false colour (the PNG's texts "
             "hold the mapping)",
     .path = &Options::component, .allowed = "ambient|diffuse|highlight|shadow|reflection|normal|depth|object",
     .byDefault = "the picture itself", .showAllowed = true},
    {.name = "threads", .shortName = 'j', .kind = Kind::Count, .valueName = "N",
     .help = "threads to trace on; the picture is the same for every count", .count = &Options::threads,
     .maxCount = MaxThreads, .byDefault = "one per core"},
    {.name = "library-list",
     .help = "print the pictures of the desktop program's library, newest first, one a line: id, date, data number "
             "(or seed), * for a favourite, and the command line that makes it again; then exit",
     .flag = [](Options& options) { options.libraryList = true; }},
    {.name = "favourites", .help = "with --library-list, only the favourites",
     .flag = [](Options& options) { options.favouritesOnly = true; }},
    {.name = "quiet", .shortName = 'q', .help = "print nothing but errors",
     .flag = [](Options& options) { options.quiet = true; }},
    {.name = "help", .shortName = 'h', .help = "show this text and exit",
     .flag = [](Options& options) { options.help = true; }},
    {.name = "version", .shortName = 'V', .help = "show the version and exit",
     .flag = [](Options& options) { options.version = true; }},
};

const OptionDef* FindDefinition(std::string_view name) {
    for (const OptionDef& def : Definitions)
        if (def.name == name) return &def;
    return nullptr;
}

const OptionDef* FindShort(char letter) {
    for (const OptionDef& def : Definitions)
        if (def.shortName != 0 && def.shortName == letter) return &def;
    return nullptr;
}

// The axis letters of a triple option: "X,Y,Z" gives X, Y and Z.
std::string_view Axis(const OptionDef& def, int axis) { return def.valueName.substr(2 * axis, 1); }

std::string TripleAllowedText(const OptionDef& def, const Settings& settings) {
    // Axes that offer the same values are named together: "X, Y: ...; Z: ...".
    std::array<std::string, 3> allowed;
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

std::string NotOffered(const OptionDef& def, std::string_view value) {
    if (value.empty()) return Option(def) + ": empty value; allowed: " + AllowedFor(def);
    return Option(def) + ": " + std::string(value) + " is not offered; allowed: " + AllowedFor(def);
}

// Selects the item whose value the text names; false when the text is not a
// number or no item has its value.
bool SelectListValue(ChoiceList& list, std::string_view text) {
    try {
        return list.SelectValue(StrictValueOfText(text));
    } catch (const Failure&) {
        return false;
    }
}

// Plain decimal digits, at most `max`.
std::optional<std::int64_t> ParseWhole(std::string_view text, std::int64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value > static_cast<std::uint64_t>(max))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// A whole number with an optional minus sign, at most `max` either way.
std::optional<std::int64_t> ParseSigned(std::string_view text, std::int64_t max) {
    const bool negative = text.starts_with('-');
    const std::optional<std::int64_t> value = ParseWhole(negative ? text.substr(1) : text, max);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

std::optional<DataRange> ParseDataRange(std::string_view text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> first = ParseSigned(text.substr(0, dots), MaxRangeNumber);
    const std::optional<std::int64_t> last = ParseSigned(text.substr(dots + 2), MaxRangeNumber);
    if (!first || !last || *first > *last) return std::nullopt;
    return DataRange{*first, *last};
}

std::optional<Shard> ParseShard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> index = ParseWhole(text.substr(0, slash), MaxShards);
    const std::optional<std::int64_t> count = ParseWhole(text.substr(slash + 1), MaxShards);
    if (!index || !count || *count < 1 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed, 16);
    if (error != std::errc() || stop != end) return std::nullopt;
    return seed;
}

// Whether `value` is one of the words a Choice allows.
bool IsChoice(const OptionDef& def, std::string_view value) {
    std::string_view words = def.allowed;
    while (!words.empty()) {
        const std::size_t bar = words.find('|');
        if (words.substr(0, bar) == value && !value.empty()) return true;
        if (bar == std::string_view::npos) break;
        words.remove_prefix(bar + 1);
    }
    return false;
}

// Applies one option with its value; the error line, or empty.
std::string Apply(const OptionDef& def, std::string_view value, Options& options) {
    Settings& settings = options.settings;
    switch (def.kind) {
        case Kind::Data:
            // One number and a batch exclude each other: the later one counts.
            settings.dataNumber = std::string(value);
            options.dataGiven = true;
            options.dataRange.reset();
            return {};
        case Kind::DataRange:
            options.dataRange = ParseDataRange(value);
            if (!options.dataRange) return NotOffered(def, value);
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
            for (int axis = 0; axis < 3; ++axis) {
                if (SelectListValue(settings.lists[def.lists[axis]], parts[axis])) continue;
                std::string error = Option(def) + ": " + std::string(Axis(def, axis));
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
            def.size(options) = *size;
            return {};
        }
        case Kind::Path:
            if (value.empty()) return Option(def) + ": empty file name; allowed: " + AllowedFor(def);
            options.*def.path = value;
            return {};
        case Kind::Format:
            if (value == "bmp") options.format = PictureFormat::Bmp;
            else if (value == "png") options.format = PictureFormat::Png;
            else return NotOffered(def, value);
            options.formatGiven = true;
            return {};
        case Kind::Count: {
            const std::optional<std::int64_t> count = ParseWhole(value, def.maxCount);
            if (!count || *count < 1) return NotOffered(def, value);
            options.*def.count = static_cast<int>(*count);
            return {};
        }
        case Kind::Point: {
            const std::size_t comma = value.find(',');
            const std::optional<std::int64_t> x =
                comma == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(0, comma), MaxSide - 1);
            const std::optional<std::int64_t> y =
                comma == std::string_view::npos ? std::nullopt : ParseWhole(value.substr(comma + 1), MaxSide - 1);
            if (!x || !y) return NotOffered(def, value);
            options.explain = PixelPoint{static_cast<int>(*x), static_cast<int>(*y)};
            return {};
        }
        case Kind::Choice:
            if (!IsChoice(def, value)) return NotOffered(def, value);
            options.*def.path = value;
            return {};
        case Kind::Flag: break;
    }
    return {};
}

}  // namespace

std::span<const OptionDef> OptionTable() { return Definitions; }

std::string Option(const OptionDef& def) { return "--" + std::string(def.name); }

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
        case Kind::Count: return "1 to " + std::to_string(def.maxCount);
        case Kind::Path: return def.allowed.empty() ? "a file name" : std::string(def.allowed);
        case Kind::Format: return "bmp, png";
        case Kind::Point: return "X,Y, whole numbers from 0, inside the picture";
        case Kind::Choice: {
            std::string words(def.allowed);
            for (std::size_t bar = words.find('|'); bar != std::string::npos; bar = words.find('|', bar))
                words.replace(bar, 1, ", ");
            return words;
        }
        case Kind::Flag: return "no value";
    }
    return {};
}

std::optional<PixelSize> ParseSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> width = ParseWhole(text.substr(0, x), MaxSide);
    const std::optional<std::int64_t> height = ParseWhole(text.substr(x + 1), MaxSide);
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    return PixelSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::string AllowedText(const ChoiceList& list) {
    std::vector<double> values;
    for (const std::string& item : list.Items()) values.push_back(ValueOfText(item));
    std::string text;
    for (std::size_t i = 0; i < values.size();) {
        // At least four values rising in equal steps read "first to last",
        // with the step named when it is not 1.
        std::size_t end = i + 1;
        if (end < values.size() && values[end] > values[i]) {
            const double step = values[end] - values[i];
            while (end < values.size() && values[end] - values[end - 1] == step) ++end;
        }
        if (!text.empty()) text += ", ";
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

PixelSize ClientSize(const Options& options) {
    if (options.window) return *options.window;
    return RenderWindowSize(options.screen, SizeCodeOf(options.settings));
}

std::string_view FormatName(PictureFormat format) { return format == PictureFormat::Png ? "png" : "bmp"; }

bool IsTemplate(const std::string& path) { return path.find("{data}") != std::string::npos; }

bool ToStandardOutput(const Options& options) { return options.outPath == "-"; }

bool ExtensionIsFixed(const std::string& path) {
    // A dot or a slash after the last "{data}" keeps the number out of it.
    const std::size_t mark = path.rfind("{data}");
    return mark == std::string::npos || path.find_first_of("./", mark) != std::string::npos;
}

namespace {

// The extension of the last name in `path`, lower case, without its dot;
// empty for none (a leading dot starts a hidden name, not an extension).
std::string Extension(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Settles the picture format from the picture's file name `name` and
// --format; the error line or empty.
std::string ResolveFormat(Options& options, const std::string& name) {
    const std::string extension = Extension(name);
    if (extension.empty()) return {};
    PictureFormat named;
    if (extension == "bmp") named = PictureFormat::Bmp;
    else if (extension == "png") named = PictureFormat::Png;
    else return "--out: " + name + " is not a picture name; allowed: names ending in .bmp or .png, or --format bmp or png";
    if (options.formatGiven && options.format != named)
        return "--format: " + std::string(FormatName(options.format)) + " does not match --out " + name;
    options.format = named;
    return {};
}

// Parses one short option argument ("-q", "-qV", "-j4", "-o FILE"): flags
// may be bundled, and a letter that takes a value takes the rest of the
// argument or the next one. Returns the error line, or empty.
std::string ParseShort(const std::vector<std::string>& args, std::size_t& i, Options& options, bool& stop) {
    const std::string_view arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionDef* def = FindShort(arg[k]);
        if (def == nullptr) return std::string{'-', arg[k]} + ": unknown option; see --help";
        if (def->kind == Kind::Flag) {
            def->flag(options);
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

std::string SettleTemplateFormat(Options& options) {
    return IsTemplate(options.outPath) ? ResolveFormat(options, OutputPath(options)) : std::string();
}

std::string WithDataNumber(const std::string& path, const Options& options) {
    constexpr std::string_view mark = "{data}";
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = path.find(mark, start)) != std::string::npos; start = at + mark.size())
        out += path.substr(start, at - start) + SafeNamePart(options.settings.dataNumber);
    return out + path.substr(start);
}

std::string OutputPath(const Options& options) {
    if (!options.outPath.empty()) return WithDataNumber(options.outPath, options);
    // A scene drawn from a seed is named after it too: the data number alone
    // would name another picture.
    const std::string number = SafeNamePart(options.settings.dataNumber);
    std::string name = "tessaro-" + number;
    if (options.seed) (name += number.empty() ? "" : "-") += SeedText(*options.seed);
    return (name += '.') += FormatName(options.format);
}

std::int64_t ShardSize(const DataRange& range, const Shard& shard) {
    const std::int64_t pictures = range.last - range.first + 1;
    if (shard.index >= pictures) return 0;
    return (pictures - shard.index + shard.count - 1) / shard.count;
}

std::int64_t ShardNumber(const DataRange& range, const Shard& shard, std::int64_t k) {
    return range.first + shard.index + k * shard.count;
}

namespace {

// Options that only make sense together, or not together; the error line or
// empty.
std::string CheckCombinations(const Options& options) {
    if (options.shard && !options.dataRange) return "--shard: takes a share of a batch; give --data-range too";
    if (options.explain) {
        // The story is printed instead of a picture: nothing else is made.
        if (options.dataRange) return "--explain: tells of one picture's pixel; leave out --data-range";
        if (!options.seriesDir.empty()) return "--explain: tells of one picture's pixel; leave out --series";
        if (!options.component.empty()) return "--explain: prints no picture; leave out --component";
    }
    if (!options.component.empty()) {
        // One term of one picture: no run of the render job to report on, no series.
        if (options.dataRange) return "--component: draws one picture's term; leave out --data-range";
        if (!options.seriesDir.empty()) return "--component: draws one picture's term; leave out --series";
        if (!options.reportPath.empty()) return "--component: draws no run to report on; leave out --report";
    }
    if (options.brief && !options.explain) return "--brief: shortens the story of --explain; give --explain too";
    // Without --data or --seed a number is picked before the picture is
    // named, so only a given one can leave {data} an empty name.
    if (!options.dataRange && !options.outPath.empty() && (options.dataGiven || options.seed) &&
        OutputPath(options).empty())
        return "--out: " + options.outPath + " names no file with the data number \"" +
               options.settings.dataNumber + "\"; give --data a number";
    if (!options.dataRange) return {};
    if (options.seed) return "--seed: draws one scene, which --data-range would repeat; leave one of them out";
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

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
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
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
        const OptionDef* def = FindDefinition(name);
        if (def == nullptr) {
            parsed.error = "--" + std::string(name) + ": unknown option; see --help";
            return parsed;
        }
        if (def->kind == Kind::Flag) {
            if (equals != std::string_view::npos) {
                parsed.error = Option(*def) + ": takes no value";
                return parsed;
            }
            def->flag(options);
            if (options.help || options.version) return parsed;
            continue;
        }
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

    // A name whose extension the number may change is judged once the
    // number is in it.
    if (ExtensionIsFixed(options.outPath)) {
        parsed.error = ResolveFormat(options, options.outPath);
        if (!parsed.error.empty()) return parsed;
    }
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

}  // namespace tessaro
