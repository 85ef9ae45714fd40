// The names of the renderer's outputs: the picture's file and format, the
// {data} mark filled in with the data number, and which data numbers a
// shard of a batch draws.
#include "options.h"
#include "render/desktop_save.h"
#include "scene/random_source.h"

namespace tessaro {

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

}  // namespace

std::string_view FormatName(PictureFormat format) { return format == PictureFormat::Png ? "png" : "bmp"; }

bool IsTemplate(const std::string& path) { return path.find("{data}") != std::string::npos; }

bool ToStandardOutput(const Options& options) { return options.outPath == "-"; }

bool ExtensionIsFixed(const std::string& path) {
    // A dot or a slash after the last "{data}" keeps the number out of it.
    const std::size_t mark = path.rfind("{data}");
    return mark == std::string::npos || path.find_first_of("./", mark) != std::string::npos;
}

std::string ResolveFormat(Options& options, const std::string& name) {
    const std::string extension = Extension(name);
    if (extension.empty()) return {};
    PictureFormat named;
    if (extension == "bmp") named = PictureFormat::Bmp;
    else if (extension == "png") named = PictureFormat::Png;
    else
        return "--out: " + name +
               " is not a picture name; allowed: names ending in .bmp or .png, or --format bmp or png";
    if (Given(options, "format") && options.format != named)
        return "--format: " + std::string(FormatName(options.format)) + " does not match --out " + name;
    options.format = named;
    return {};
}

std::string SettleTemplateFormat(Options& options) {
    return IsTemplate(options.outPath) ? ResolveFormat(options, OutputPath(options)) : std::string();
}

std::string WithDataNumber(const std::string& path, const Options& options) {
    constexpr std::string_view mark = "{data}";
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = path.find(mark, start)) != std::string::npos; start = at + mark.size())
        out += path.substr(start, at - start) + SafeNamePart(options.recipe.dataNumber);
    return out + path.substr(start);
}

std::string OutputPath(const Options& options) {
    if (!options.outPath.empty()) return WithDataNumber(options.outPath, options);
    // A scene drawn from a seed is named after it too: the data number alone
    // would name another picture.
    const std::string number = SafeNamePart(options.recipe.dataNumber);
    std::string name = "tessaro-" + number;
    if (options.recipe.seed) (name += number.empty() ? "" : "-") += SeedText(*options.recipe.seed);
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

}  // namespace tessaro
