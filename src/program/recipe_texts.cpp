/*
 * Writes a recipe as PNG keyword texts and reads such texts back strictly. RecipeTexts and
 * RecipeOfTexts walk the same ListKeywords and SwitchKeywords tables, so each keyword one writes
 * is the keyword the other looks for; both refuse a recipe RecipeProblem finds fault with.
 */
#include "program/recipe_texts.h"

#include <charconv>

#include "scene/random_source.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// A missing required keyword is named in the failure, as "it has no window setting".
const std::string& Required(const std::vector<PictureText>& texts, std::string_view keyword) {
    const std::string* text = FindText(texts, keyword);
    if (text == nullptr) throw Failure("it has no " + std::string(keyword) + " setting");
    return *text;
}

[[noreturn]] void Refuse(std::string_view keyword, const std::string& problem) {
    throw Failure(std::string(keyword) + ": " + problem);
}

}  // namespace

// A linear search returning the first text with the keyword, so of two texts with the same keyword
// the later is never seen.
const std::string* FindText(const std::vector<PictureText>& texts, std::string_view keyword) {
    for (const PictureText& t : texts)
        if (t.keyword == keyword) return &t.text;
    return nullptr;
}

std::vector<PictureText> RecipeTexts(const Recipe& recipe) {
    if (std::string problem = RecipeProblem(recipe); !problem.empty()) throw Failure(problem);
    // Texts go out in a fixed order: data, list keywords, switches, window, then samples only
    // above 1, seed only when set, and the component only for a term.
    std::vector<PictureText> texts{{"data", recipe.dataNumber}};
    for (const ListKeyword& keyword : ListKeywords())
        texts.push_back({std::string(keyword.name), KeywordValue(recipe, keyword)});
    for (const SwitchKeyword& s : SwitchKeywords())
        texts.push_back({std::string(s.name), recipe.switches.*s.member ? "on" : "off"});
    texts.push_back({"window", SizeText(recipe.window)});
    if (recipe.samples > 1) texts.push_back({"samples", std::to_string(recipe.samples)});
    if (recipe.seed) texts.push_back({"seed", SeedText(*recipe.seed)});
    if (recipe.component)
        texts.push_back({std::string(ComponentKeyword), std::string(ComponentName(*recipe.component))});
    return texts;
}

Recipe RecipeOfTexts(const std::vector<PictureText>& texts) {
    Recipe recipe;
    recipe.dataNumber = Required(texts, "data");
    for (const ListKeyword& keyword : ListKeywords()) {
        const std::string& value = Required(texts, keyword.name);
        if (std::string problem = SetKeywordValue(recipe, keyword, value); !problem.empty())
            Refuse(keyword.name, problem);
    }
    for (const SwitchKeyword& s : SwitchKeywords()) {
        const std::string& value = Required(texts, s.name);
        // Only the exact words "on" and "off" pass; "On" or "1" is refused.
        if (value != "on" && value != "off") Refuse(s.name, value + " is neither on nor off");
        recipe.switches.*s.member = value == "on";
    }
    const std::string& window = Required(texts, "window");
    const std::optional<PixelSize> size = ParseSize(window);
    if (!size) Refuse("window", window + " is not WIDTHxHEIGHT with each side 1 to " + std::to_string(MaxPictureSide));
    recipe.window = *size;
    if (const std::string* samples = FindText(texts, "samples")) {
        int n = 0;
        const char* end = samples->data() + samples->size();
        // from_chars takes no leading blank or plus sign and the whole text must be consumed, so
        // "4" passes but " 4", "+4" and "4x" do not; with no samples text the recipe keeps its
        // default.
        const auto [stop, error] = std::from_chars(samples->data(), end, n);
        if (error != std::errc() || stop != end || n < 1 || n > MaxSamples)
            Refuse("samples", *samples + " is not offered; allowed: 1 to " + std::to_string(MaxSamples));
        recipe.samples = n;
    }
    if (const std::string* seed = FindText(texts, "seed")) {
        recipe.seed = ParseSeed(*seed);
        if (!recipe.seed) Refuse("seed", *seed + " is not a seed");
    }
    if (const std::string* component = FindText(texts, ComponentKeyword)) {
        recipe.component = ComponentOfName(*component);
        if (!recipe.component) Refuse(ComponentKeyword, *component + " is not a term tessaro-render draws");
    }
    // Each text can pass alone while the whole recipe fails, so the recipe is checked once more.
    if (std::string problem = RecipeProblem(recipe); !problem.empty()) throw Failure(problem);
    return recipe;
}

}  // namespace tessaro
