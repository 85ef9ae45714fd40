// A picture's settings as PNG texts, and those texts as the options that
// draw the picture again.
#include "option_table.h"
#include "program/settings.h"
#include "scene/conversions.h"

namespace tessaro {

// The Software text always comes first, naming the program and `version`; every settings text from
// SettingsTexts follows it in the order that function returns them.
std::vector<PictureText> PictureTexts(const Options& options, const std::string& version, PixelSize window,
                                      std::optional<std::uint64_t> seed) {
    std::vector<PictureText> texts{{"Software", "tessaro-render " + version}};
    for (PictureText& text : SettingsTexts(options.settings, window, options.samples, seed))
        texts.push_back(std::move(text));
    return texts;
}

// Rebuilds the arguments that draw the picture again from its texts; the Software text is not
// read. Keywords every picture carries go through required; samples and seed, which only some
// pictures carry, go through find and are skipped when absent.
std::vector<std::string> ArgumentsOfTexts(const std::vector<PictureText>& texts) {
    auto find = [&texts](std::string_view keyword) { return FindText(texts, keyword); };
    auto required = [&texts](std::string_view keyword) -> const std::string& { return RequiredText(texts, keyword); };
    std::vector<std::string> args;
    // Each Data, List or Triple row becomes one word, Option(def) joined by '=' to the text named
    // by def.name. Rows of other kinds are not read from the texts here.
    for (const OptionDef& def : OptionTable())
        if (def.kind == Kind::Data || def.kind == Kind::List || def.kind == Kind::Triple)
            args.push_back(Option(def) + "=" + required(def.name));
    const std::pair<std::string_view, std::string_view> switches[] = {
        {"ground", "--no-ground"}, {"ellipsoids", "--no-spheres"}, {"boxes", "--no-cubes"}};
    // Each switch text must be on or off. Off adds its option, so ground=off gives --no-ground; on
    // adds nothing; any other value throws a Failure naming the keyword and the value.
    for (auto [keyword, off] : switches) {
        const std::string& value = required(keyword);
        if (value == "off") args.emplace_back(off);
        else if (value != "on") throw Failure(std::string(keyword) + ": " + value + " is neither on nor off");
    }
    args.push_back("--window=" + required("window"));
    if (const std::string* samples = find("samples")) args.push_back("--samples=" + *samples);
    if (const std::string* seed = find("seed")) args.push_back("--seed=" + *seed);
    return args;
}

}  // namespace tessaro
