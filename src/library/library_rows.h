// A recipe as a row of the picture library holds it, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "program/recipe.h"

namespace tessaro {

// The columns of a row that hold its recipe. A library's pictures are drawn
// by the desktop program: one sample per pixel, no term alone.
struct RecipeRow {
    std::string dataNumber;
    std::optional<std::string> seed;  // "0x" and 16 hexadecimal digits; none: the data number's scene
    std::string lists;                // every list's choice, in list order, one a line
    std::int64_t switches = 0;        // ground 1, ellipsoids 2, boxes 4
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// What a row's lists hold: codes from layout 4 on, the item texts shown in
// the window (in either language) before.
enum class StoredLists { Codes, ItemTexts };

RecipeRow RowOfRecipe(const Recipe& recipe);

// The recipe of a row. What cannot be read is left as a fresh recipe has it,
// and `problem` says the first such thing in one line ("seed: 0xZZ is not a
// seed", "window: 4294967297x10 is not a picture's size ..."); empty when
// the recipe makes the picture again exactly.
Recipe RecipeOfRow(const RecipeRow& row, StoredLists stored, std::string& problem);

// Lists of item texts, one a line, as codes, one a line: what the library's
// move to layout 4 does to each row. Nothing when a line is no item of its
// list in either language.
std::optional<std::string> CodesOfItemTexts(std::string_view lists);

}  // namespace tessaro
