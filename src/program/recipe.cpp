/*
 * Converts a recipe to and from its keyword texts and checks whether it can make its picture
 * again. Two fixed tables drive the conversions. Keywords maps each list-setting name to one or
 * three lists, with the axis letters its messages use. Switches maps each object switch to its
 * name and off option. Printing, looking up, reading and writing values and describing allowed
 * values all walk these tables in row order, so a new row reaches each of these functions.
 */
#include "program/recipe.h"

#include "scene/conversions.h"
#include "scene/random_source.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// Row order is the written order; count says how many entries of lists are used, and axes holds
// the letters at even positions.
constexpr ListKeyword Keywords[] = {
    {"quality", "", {List::Quality}, 1},
    {"size-code", "", {List::Size}, 1},
    {"objects", "", {List::ObjectCount}, 1},
    {"spread", "X,Y,Z", {List::SpreadX, List::SpreadY, List::SpreadZ}, 3},
    {"eye", "X,Y,Z", {List::EyeX, List::EyeY, List::EyeZ}, 3},
    {"zoom", "", {List::Zoom}, 1},
    {"color", "R,G,B", {List::Red, List::Green, List::Blue}, 3},
    {"ambient", "", {List::Ambient}, 1},
    {"diffuse", "", {List::Diffuse}, 1},
    {"mirror", "", {List::Mirror}, 1},
    {"highlight", "", {List::Highlight}, 1},
    {"sharpness", "", {List::Sharpness}, 1},
};

constexpr SwitchKeyword Switches[] = {
    {"ground", "--no-ground", &ObjectSwitches::ground},
    {"ellipsoids", "--no-spheres", &ObjectSwitches::spheres},
    {"boxes", "--no-cubes", &ObjectSwitches::cubes},
};

// The axis letter of part `i` of a three-list keyword: "X,Y,Z" gives X, Y, Z.
std::string_view Axis(const ListKeyword& keyword, int i) {
    // The letters sit at 0, 2 and 4, so part 1 of "R,G,B" is the one character at 2, "G".
    return keyword.axes.substr(2 * static_cast<std::size_t>(i), 1);
}

int ListOf(const ListKeyword& keyword, int i) { return keyword.lists[static_cast<std::size_t>(i)]; }

}  // namespace

bool Recipe::SelectCode(int list, std::string_view code) {
    const std::optional<int> choice = ChoiceOfCode(list, code);
    if (choice) choices[static_cast<std::size_t>(list)] = *choice;
    return choice.has_value();
}

// Writes one braced line: the quoted data number, the seed only when set, each list keyword and
// switch in table order, then window, samples and any component.
std::ostream& operator<<(std::ostream& out, const Recipe& recipe) {
    out << "{data \"" << PrintableText(recipe.dataNumber) << '"';
    if (recipe.seed) out << ", seed " << SeedText(*recipe.seed);
    for (const ListKeyword& keyword : Keywords) out << ", " << keyword.name << ' ' << KeywordValue(recipe, keyword);
    // member points into ObjectSwitches, so each row reads its own flag.
    for (const SwitchKeyword& s : Switches) out << ", " << s.name << (recipe.switches.*s.member ? " on" : " off");
    out << ", window " << recipe.window << ", samples " << recipe.samples;
    if (recipe.component) out << ", component " << ComponentName(*recipe.component);
    return out << '}';
}

// Only the first problem is returned, checked in this order: choices, data number, window,
// samples, then samples against a component.
std::string RecipeProblem(const Recipe& recipe) {
    // An index such as -1, or one equal to the list's size, is reported with its list's name.
    for (int list = 0; list < ListCount; ++list)
        if (recipe.Choice(list) < 0 || recipe.Choice(list) >= static_cast<int>(ListValues(list).size()))
            return std::string(ListName(list)) + ": item " + std::to_string(recipe.Choice(list)) + " does not exist";
    if (!IsUtf8(recipe.dataNumber))
        return "data: " + PrintableText(recipe.dataNumber) + " is not UTF-8 text, which no file can keep as it is";
    const PixelSize w = recipe.window;
    if (w.width < 1 || w.width > MaxPictureSide || w.height < 1 || w.height > MaxPictureSide)
        return "window: " + SizeText(w) + " is not a picture's size; each side is 1 to " +
               std::to_string(MaxPictureSide);
    if (recipe.samples < 1 || recipe.samples > MaxSamples)
        return "samples: " + std::to_string(recipe.samples) + " is not offered; allowed: 1 to " +
               std::to_string(MaxSamples);
    // A term drawn alone takes each traced pixel's term from one trace.
    if (recipe.component && recipe.samples > 1)
        return "samples: " + std::to_string(recipe.samples) + " does not go with component " +
               std::string(ComponentName(*recipe.component)) + ", which is drawn from one trace a pixel";
    return {};
}

std::span<const ListKeyword> ListKeywords() { return Keywords; }

// Exact name match by linear search; null when no row has the name.
const ListKeyword* FindListKeyword(std::string_view name) {
    for (const ListKeyword& keyword : Keywords)
        if (keyword.name == name) return &keyword;
    return nullptr;
}

std::string KeywordValue(const Recipe& recipe, const ListKeyword& keyword) {
    std::string value;
    // Joins the codes with commas: one list gives "8", three give "30,30,30".
    for (int i = 0; i < keyword.count; ++i) (value += i > 0 ? "," : "") += recipe.Code(ListOf(keyword, i));
    return value;
}

std::string SetKeywordValue(Recipe& recipe, const ListKeyword& keyword, std::string_view value) {
    if (keyword.count == 1) {
        if (value.empty()) return "empty value";
        if (!recipe.SelectCode(ListOf(keyword, 0), value)) return std::string(value) + " is not offered";
        return {};
    }
    // Exactly three parts are wanted. The first two searches must each find a comma and the third
    // must find none. "1,2" fails at the second part and "1,2,3,4" at the third.
    std::array<std::string_view, 3> parts;
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = value.find(',', start);
        if ((i < 2) == (comma == std::string_view::npos))
            return std::string(value) + " is not three values " + std::string(keyword.axes);
        parts[static_cast<std::size_t>(i)] = value.substr(start, i < 2 ? comma - start : std::string_view::npos);
        start = comma + 1;
    }
    // Choices are made on a copy and written back only once all three parts are accepted, so a bad
    // Z leaves X and Y as they were.
    Recipe chosen = recipe;
    for (int i = 0; i < 3; ++i) {
        const std::string_view part = parts[static_cast<std::size_t>(i)];
        // The middle part of "1,,3" is empty, giving "Y is missing".
        if (part.empty()) return std::string(Axis(keyword, i)) + " is missing";
        if (!chosen.SelectCode(ListOf(keyword, i), part))
            return std::string(Axis(keyword, i)) + " " + std::string(part) + " is not offered";
    }
    recipe.choices = chosen.choices;
    return {};
}

std::string KeywordAllowedText(const ListKeyword& keyword) {
    if (keyword.count == 1) return AllowedText(ListOf(keyword, 0));
    // Axes that offer the same values are named together: "X, Y: ...; Z: ...".
    std::array<std::string, 3> allowed;
    for (int i = 0; i < 3; ++i) allowed[static_cast<std::size_t>(i)] = AllowedText(ListOf(keyword, i));
    // Three identical texts collapse into one followed by " each".
    if (allowed[0] == allowed[1] && allowed[1] == allowed[2]) return allowed[0] + " each";
    std::string text;
    std::array<bool, 3> done{};
    // Each axis not yet named starts a group and takes in later axes with the same text: X and Y
    // alike, Z different gives "X, Y: ...; Z: ...".
    for (std::size_t i = 0; i < 3; ++i) {
        if (done[i]) continue;
        if (!text.empty()) text += "; ";
        text += Axis(keyword, static_cast<int>(i));
        for (std::size_t other = i + 1; other < 3; ++other)
            if (allowed[other] == allowed[i]) {
                text += ", " + std::string(Axis(keyword, static_cast<int>(other)));
                done[other] = true;
            }
        text += ": " + allowed[i];
    }
    return text;
}

// Like ListKeywords, this views a table with static storage, so the span stays valid for the whole
// program.
std::span<const SwitchKeyword> SwitchKeywords() { return Switches; }

}  // namespace tessaro
