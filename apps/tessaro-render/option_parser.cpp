// The parser of tessaro-render's command line: each argument read against
// the option table, its value checked and put in place, then the options
// checked together and the picture's window settled.
#include <algorithm>
#include <charconv>
#include <system_error>

#include "option_table.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

std::string NotOffered(const OptionDef& def, std::string_view value) {
    if (value.empty()) return Option(def) + ": empty value; allowed: " + AllowedFor(def);
    return Option(def) + ": " + std::string(value) + " is not offered; allowed: " + AllowedFor(def);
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

std::optional<PixelPoint> ParsePoint(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> x = ParseWhole(text.substr(0, comma), MaxPictureSide - 1);
    const std::optional<std::int64_t> y = ParseWhole(text.substr(comma + 1), MaxPictureSide - 1);
    if (!x || !y) return std::nullopt;
    return PixelPoint{static_cast<int>(*x), static_cast<int>(*y)};
}

// Whether `value` is one of the words a Choice allows.
bool IsChoice(const OptionDef& def, std::string_view value) {
    const std::vector<std::string_view> words = ChoiceWords(def);
    return !value.empty() && std::find(words.begin(), words.end(), value) != words.end();
}

void Record(const OptionDef& def, Options& options) {
    if (!Given(options, def.name)) options.given.push_back(def.name);
}

// Applies one option that takes a value; the error line, or empty.
std::string Apply(const OptionDef& def, std::string_view value, Options& options) {
    Record(def, options);
    Recipe& recipe = options.recipe;
    switch (def.kind) {
        case Kind::Data:
            // One number and a batch exclude each other: the later one counts.
            recipe.dataNumber = std::string(value);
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
            recipe.seed = ParseSeed(value);
            if (!recipe.seed) return NotOffered(def, value);
            return {};
        case Kind::List:
            if (const std::string problem = SetKeywordValue(recipe, KeywordOf(def), value); !problem.empty())
                return Option(def) + ": " + problem + "; allowed: " + AllowedFor(def);
            return {};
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
            return {};
        case Kind::Count: {
            const std::optional<std::int64_t> count = ParseWhole(value, def.maxCount);
            if (!count || *count < 1) return NotOffered(def, value);
            def.count(options) = static_cast<int>(*count);
            return {};
        }
        case Kind::Point:
            options.explain = ParsePoint(value);
            if (!options.explain) return NotOffered(def, value);
            return {};
        case Kind::Choice:
            if (!IsChoice(def, value)) return NotOffered(def, value);
            options.*def.path = value;
            return {};
        case Kind::Component:
            recipe.component = ComponentOfName(value);
            if (!recipe.component) return NotOffered(def, value);
            return {};
        case Kind::Switch:
        case Kind::Flag: break;
    }
    return {};
}

// Applies an option without a value.
void ApplyFlag(const OptionDef& def, Options& options) {
    Record(def, options);
    if (def.kind == Kind::Switch) options.recipe.switches.*SwitchOf(def).member = false;
    else def.flag(options);
}

bool TakesValue(const OptionDef& def) { return def.kind != Kind::Flag && def.kind != Kind::Switch; }

// Parses one short option argument ("-q", "-qV", "-j4", "-o FILE"): flags
// may be bundled, and a letter that takes a value takes the rest of the
// argument or the next one. Returns the error line, or empty.
std::string ParseShort(const std::vector<std::string>& args, std::size_t& i, Options& options, bool& stop) {
    const std::string_view arg = args[i];
    for (std::size_t k = 1; k < arg.size(); ++k) {
        const OptionDef* def = FindShort(arg[k]);
        if (def == nullptr) return std::string{'-', arg[k]} + ": unknown option; see --help";
        if (!TakesValue(*def)) {
            ApplyFlag(*def, options);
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

// The picture's window, once the options are known: --window, or the size
// code's share of the screen. The error line, or empty.
std::string SettleWindow(Options& options) {
    if (Given(options, "window")) return {};
    Recipe& recipe = options.recipe;
    recipe.window = RenderWindowSize(options.screen, recipe.Value(List::Size));
    // The size code's share of a small screen can round to nothing.
    if (recipe.window.width >= 1 && recipe.window.height >= 1) return {};
    return "--screen: " + SizeText(options.screen) + " is too small for size code " + recipe.Code(List::Size) +
           " (the window would be " + SizeText(recipe.window) + ")";
}

}  // namespace

bool Given(const Options& options, std::string_view name) {
    return std::find(options.given.begin(), options.given.end(), name) != options.given.end();
}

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
        if (!TakesValue(*def)) {
            if (equals != std::string_view::npos) {
                parsed.error = Option(*def) + ": takes no value";
                return parsed;
            }
            ApplyFlag(*def, options);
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
    if (parsed.error.empty()) parsed.error = SettleWindow(options);
    // What no file could keep as it is (a data number that is not UTF-8) is
    // refused here, not found wrong in the picture's texts later; the
    // problem starts with the option's name.
    if (parsed.error.empty() && !options.libraryList)
        if (const std::string problem = RecipeProblem(options.recipe); !problem.empty()) parsed.error = "--" + problem;
    return parsed;
}

}  // namespace tessaro
