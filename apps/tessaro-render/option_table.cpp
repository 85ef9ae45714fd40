// Every option of tessaro-render with its help, and how its allowed values
// are said. The lists and the object switches are the recipe's own
// keywords: a row names its keyword and nothing else of it.
#include "option_table.h"

#include <stdexcept>

#include "render/component_picture.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// Each row's kind decides which of its fields are read: a Size row needs `.size`, a Count row
// `.count` and `.maxCount`, a Path or Choice row `.path`, and a row applied without a value needs
// `.flag` unless it is a Switch. A List row's name must be the recipe's list keyword, and a Switch
// row's name, with "--" before it, must be the off option of a recipe switch, or KeywordOf and
// SwitchOf throw on first use. Lookups take the first row with a name, so names stay unique.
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
    {.name = "quality", .kind = Kind::List, .help = "quality step: edge of the traced blocks; 1 traces every pixel"},
    {.name = "size-code", .kind = Kind::List,
     .help = "share of the screen (100 all of it, 99 two thirds, 97 a half, 95 a third, 93 a quarter, 90 a sixth); "
             "also scales the view"},
    {.name = "screen", .kind = Kind::Size, .valueName = "WxH",
     .help = "screen size in pixels that the size code takes its share of",
     .size = [](Options& options) -> PixelSize& { return options.screen; }, .byDefault = "1920x1080"},
    {.name = "window", .kind = Kind::Size, .valueName = "WxH",
     .help = "picture size in pixels instead of the share of the screen",
     .size = [](Options& options) -> PixelSize& { return options.recipe.window; },
     .byDefault = "the size code's share of the screen"},
    {.name = "objects", .kind = Kind::List, .help = "number of objects"},
    {.name = "spread", .kind = Kind::List, .help = "spread of the object positions along x, y and z"},
    {.name = "eye", .kind = Kind::List, .help = "eye position; it looks at the origin"},
    {.name = "zoom", .kind = Kind::List, .help = "zoom"},
    {.name = "color", .kind = Kind::List, .help = "colour level of red, green and blue"},
    {.name = "ambient", .kind = Kind::List, .help = "ambient light level"},
    {.name = "diffuse", .kind = Kind::List, .help = "diffuse light level"},
    {.name = "mirror", .kind = Kind::List, .help = "mirror level: weight of reflections"},
    {.name = "highlight", .kind = Kind::List, .help = "highlight level"},
    {.name = "sharpness", .kind = Kind::List, .help = "sharpness of the highlights"},
    {.name = "samples", .kind = Kind::Count, .valueName = "N",
     .help = "anti-aliasing: each traced pixel is the average of N x N traces spread evenly over it",
     .count = [](Options& options) -> int& { return options.recipe.samples; }, .maxCount = MaxSamples,
     .byDefault = "1, one trace per pixel", .showAllowed = true},
    {.name = "no-ground", .kind = Kind::Switch, .help = "leave out the ground"},
    {.name = "no-spheres", .kind = Kind::Switch, .help = "leave out the ellipsoids"},
    {.name = "no-cubes", .kind = Kind::Switch, .help = "leave out the boxes"},
    {.name = "out", .shortName = 'o', .kind = Kind::Path, .valueName = "FILE",
     .help = "picture file: .bmp a 24-bit BMP, .png a PNG with the settings inside; - standard output",
     .path = &Options::outPath, .allowed = "a file name, or - for standard output",
     .byDefault = "tessaro-<data number>.<format>"},
    {.name = "format", .kind = Kind::Format, .valueName = "bmp|png",
     .help = "picture format of a name without an extension and of -"},
    {.name = "from", .kind = Kind::Path, .valueName = "FILE",
     .help = "re-make the picture of a PNG written by tessaro-render (a --component PNG draws its term again), of "
             "a --dump-scene file, or with library:ID of an entry of the desktop program's library; the options "
             "beside it override the file's",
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
    {.name = "component", .kind = Kind::Component, .valueName = "TERM",
     .help = "draw one term of the picture alone: the ambient, diffuse or highlight sums, the shadow mask, what the "
             "reflections add, or the normals, hit distances or object numbers in false colour (the PNG's texts "
             "hold the mapping)",
     .byDefault = "the picture itself", .showAllowed = true},
    {.name = "threads", .shortName = 'j', .kind = Kind::Count, .valueName = "N",
     .help = "threads to trace on; the picture is the same for every count",
     .count = [](Options& options) -> int& { return options.threads; }, .maxCount = MaxThreads,
     .byDefault = "one per CPU the process may use"},
    {.name = "library-list",
     .help = "print the pictures of the desktop program's library, newest first, one a line: id, date, data number "
             "(or seed), * for a favourite, and the command line that makes it again; then exit. The library is "
             "only read, never changed; a damaged or foreign one is reported with exit status 1",
     .flag = [](Options& options) { options.libraryList = true; }},
    {.name = "favourites", .help = "with --library-list, only the favourites",
     .flag = [](Options& options) { options.favouritesOnly = true; }},
    {.name = "json",
     .help = "with --library-list, one JSON object a line for each entry, with the same fields: \"id\", \"date\", "
             "\"data\", \"seed\" (only for a picture drawn from a seed, which the text shows in place of the data "
             "number), \"favourite\" (true or false), and \"command\" or, for an entry that cannot be made again, "
             "\"unreadable\" with the reason",
     .flag = [](Options& options) { options.json = true; }},
    {.name = "quiet", .shortName = 'q', .help = "print nothing but errors, and the progress --progress=always asks for",
     .flag = [](Options& options) { options.quiet = true; }},
    {.name = "progress", .kind = Kind::Choice, .valueName = "auto|always|never",
     .help = "how the drawing shows its progress on standard error: auto, the bar on a terminal unless --quiet; "
             "always, the bar on a terminal and elsewhere a line for each block row drawn, --quiet or not, "
             "\"progress picture=K/N rows=D/T\" (picture K of the run's N, from 1; D of its T block rows done); "
             "never, none",
     .path = &Options::progress, .allowed = "auto|always|never", .byDefault = "auto"},
    {.name = "help", .shortName = 'h', .help = "show this text and exit",
     .flag = [](Options& options) { options.help = true; }},
    {.name = "version", .shortName = 'V', .help = "show the version and exit",
     .flag = [](Options& options) { options.version = true; }},
};

}  // namespace

// The rows in table order, for the help text and anything else that walks every option.
std::span<const OptionDef> OptionTable() { return Definitions; }

// A linear search by the long name without its leading "--", e.g. "dump-scene". The name is the
// part before any "=", so "--out=x.png" looks up "out". Nothing on an unknown name, which the
// parser turns into its "unknown option" line.
const OptionDef* FindDefinition(std::string_view name) {
    for (const OptionDef& def : Definitions)
        if (def.name == name) return &def;
    return nullptr;
}

// Rows without a short letter hold 0, and the first test skips them, so only a row that has a
// letter can match. For example, 'j' finds "threads" and 'o' finds "out".
const OptionDef* FindShort(char letter) {
    for (const OptionDef& def : Definitions)
        if (def.shortName != 0 && def.shortName == letter) return &def;
    return nullptr;
}

// The long form that begins every error line about an option, e.g. "--threads" for the row
// "threads".
std::string Option(const OptionDef& def) { return "--" + std::string(def.name); }

// Splits `allowed` at each '|'. For "text|json" the first bar is at 4, so "text" is pushed and the
// rest is "json". Then find gives npos, substr(0, npos) pushes "json", and the loop ends on the
// empty rest. An empty `allowed` gives no words, and a trailing '|' adds no empty word. IsChoice
// refuses an empty value anyway.
std::vector<std::string_view> ChoiceWords(const OptionDef& def) {
    std::vector<std::string_view> words;
    for (std::string_view rest = def.allowed; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        words.push_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return words;
}

// Finds the recipe's list keyword whose name is the row's name. A miss is a mismatch between the
// table and the recipe, not bad user input, so it throws logic_error instead of returning an error
// line.
const ListKeyword& KeywordOf(const OptionDef& def) {
    // Tells the keyword's axes for ValueName and the allowed text for AllowedFor.
    const ListKeyword* keyword = FindListKeyword(def.name);
    if (keyword == nullptr) throw std::logic_error("the recipe has no list keyword " + std::string(def.name));
    return *keyword;
}

// Matches by the switch's own off option: the row "no-ground" is compared as "--no-ground".
// ApplyFlag then clears that switch's member in the recipe. Each call walks every switch keyword.
const SwitchKeyword& SwitchOf(const OptionDef& def) {
    for (const SwitchKeyword& s : SwitchKeywords())
        if (s.offOption == Option(def)) return s;
    // Reached only when the table names a switch the recipe lacks.
    throw std::logic_error("the recipe has no switch turned off by " + Option(def));
}

// List rows have no valueName of their own. They show the keyword's axes, or "N" for a keyword
// with none. Every other kind shows the row's valueName as written.
std::string_view ValueName(const OptionDef& def) {
    if (def.kind != Kind::List) return def.valueName;
    const ListKeyword& keyword = KeywordOf(def);
    return keyword.axes.empty() ? "N" : keyword.axes;
}

// The text after "allowed:" in the parser's error lines, worded for each kind. For a Count row the
// bound is the row's own maxCount, so "threads" and "samples" each name their own limit.
std::string AllowedFor(const OptionDef& def) {
    switch (def.kind) {
        case Kind::Data: return "a data number such as 4711";
        case Kind::DataRange: return "FIRST..LAST, whole numbers of up to 15 digits, FIRST <= LAST";
        case Kind::Shard: return "I/N, 0 <= I < N <= " + std::to_string(MaxShards);
        case Kind::Seed: return "up to 16 hexadecimal digits, such as 0x3A9F00C2D4E5B617";
        case Kind::List: return KeywordAllowedText(KeywordOf(def));
        case Kind::Size: return "WIDTHxHEIGHT, each 1 to " + std::to_string(MaxPictureSide);
        case Kind::Count: return "1 to " + std::to_string(def.maxCount);
        // A Path row may word its values itself, as "out" does to mention "-" for standard output.
        // Otherwise it is a plain file name.
        case Kind::Path: return def.allowed.empty() ? "a file name" : std::string(def.allowed);
        case Kind::Format: return "bmp, png";
        case Kind::Point: return "X,Y, whole numbers from 0, inside the picture";
        // Joins the choice words with ", ". The expression adds the separator only once the text
        // is not empty, so "auto|always|never" becomes "auto, always, never".
        case Kind::Choice: {
            std::string words;
            for (std::string_view word : ChoiceWords(def)) (words += words.empty() ? "" : ", ") += word;
            return words;
        }
        // The same joining over every term in Components, so the list stays in step with the terms
        // the renderer knows.
        case Kind::Component: {
            std::string words;
            for (Component component : Components) (words += words.empty() ? "" : ", ") += ComponentName(component);
            return words;
        }
        case Kind::Switch:
        // Flags and switches are told this only when they are given a value, as in "--brief=1".
        case Kind::Flag: return "no value";
    }
    // Reached only by a kind value outside the named cases, and it gives an empty text.
    return {};
}

}  // namespace tessaro
