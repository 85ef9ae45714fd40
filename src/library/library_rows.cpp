/*
 * Converts a Recipe to the columns of a library row and back. The object switches are packed into
 * bit flags and the list choices into ListCount newline-separated lines. Reading a row checks
 * every column, keeps only the first problem found, and leaves unreadable parts as a fresh recipe
 * has them. CodesOfItemTexts rewrites older rows whose lists hold item texts so that they hold
 * codes.
 */
#include "library/library_rows.h"

#include <array>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

// Bit flags of the switches column; a row's value is their sum, so 5 means ground and boxes, and a
// value outside 0 to 7 is reported as a problem.
constexpr std::int64_t Ground = 1, Ellipsoids = 2, Boxes = 4;

// The lines of `lists`, ListCount of them; nothing when there are more or fewer.
std::optional<std::array<std::string_view, ListCount>> Lines(std::string_view lists) {
    std::array<std::string_view, ListCount> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t end = lists.find('\n');
        // Every line but the last must end in a newline, and the last must not; with ListCount 18,
        // exactly 17 newlines pass, while 16 or 18 fail.
        if ((end == std::string_view::npos) != (i + 1 == lines.size())) return std::nullopt;
        lines[i] = lists.substr(0, end);
        // On the last line end is npos, and end + 1 would wrap to 0, so the rest is dropped whole
        // instead.
        lists.remove_prefix(end == std::string_view::npos ? lists.size() : end + 1);
    }
    return lines;
}

}  // namespace

RecipeRow RowOfRecipe(const Recipe& recipe) {
    RecipeRow row;
    row.dataNumber = recipe.dataNumber;
    if (recipe.seed) row.seed = SeedText(*recipe.seed);
    // Codes are joined with a newline between them and none after the last, the form Lines reads
    // back.
    for (int list = 0; list < ListCount; ++list) (row.lists += list > 0 ? "\n" : "") += recipe.Code(list);
    const ObjectSwitches& s = recipe.switches;
    row.switches = (s.ground ? Ground : 0) | (s.spheres ? Ellipsoids : 0) | (s.cubes ? Boxes : 0);
    row.width = recipe.window.width;
    row.height = recipe.window.height;
    return row;
}

Recipe RecipeOfRow(const RecipeRow& row, StoredLists stored, std::string& problem) {
    Recipe recipe;
    problem.clear();
    // Only the first problem is kept, so the later checks still fill in what they can read without
    // overwriting the message.
    auto note = [&problem](std::string text) {
        if (problem.empty()) problem = std::move(text);
    };
    recipe.dataNumber = row.dataNumber;
    if (row.seed) {
        recipe.seed = ParseSeed(*row.seed);
        if (!recipe.seed) note("seed: " + PrintableText(*row.seed) + " is not a seed");
    }
    if (const auto lines = Lines(row.lists)) {
        for (int list = 0; list < ListCount; ++list) {
            const std::string_view line = (*lines)[static_cast<std::size_t>(list)];
            const std::optional<int> choice =
                stored == StoredLists::Codes ? ChoiceOfCode(list, line) : ChoiceOfItemText(list, line);
            if (choice) recipe.choices[static_cast<std::size_t>(list)] = *choice;
            else note(std::string(ListName(list)) + ": \"" + PrintableText(line) + "\" is not offered");
        }
    } else {
        note("the lists are not " + std::to_string(ListCount) + " lines");
    }
    if (row.switches < 0 || row.switches > (Ground | Ellipsoids | Boxes))
        note("switches: " + std::to_string(row.switches) + " is not a set of switches");
    recipe.switches = {(row.switches & Ground) != 0, (row.switches & Ellipsoids) != 0, (row.switches & Boxes) != 0};
    // Width and height are 64-bit columns and are checked before the narrowing cast, so a value
    // such as 4294967297 cannot wrap into range.
    if (row.width < 1 || row.width > MaxPictureSide || row.height < 1 || row.height > MaxPictureSide)
        note("window: " + std::to_string(row.width) + "x" + std::to_string(row.height) +
             " is not a picture's size; each side is 1 to " + std::to_string(MaxPictureSide));
    else recipe.window = {static_cast<int>(row.width), static_cast<int>(row.height)};
    // The recipe is checked as a whole only when every column could be read.
    if (problem.empty()) problem = RecipeProblem(recipe);
    return recipe;
}

// Fails whole on the first line that is no item in either language, so a row is converted entirely
// or not at all.
std::optional<std::string> CodesOfItemTexts(std::string_view lists) {
    const auto lines = Lines(lists);
    if (!lines) return std::nullopt;
    std::string codes;
    for (int list = 0; list < ListCount; ++list) {
        const std::optional<int> choice = ChoiceOfItemText(list, (*lines)[static_cast<std::size_t>(list)]);
        if (!choice) return std::nullopt;
        (codes += list > 0 ? "\n" : "") += ChoiceCode(list, *choice);
    }
    return codes;
}

}  // namespace tessaro
