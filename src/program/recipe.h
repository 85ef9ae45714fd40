// The recipe of a picture: everything that makes it, held as its meaning
// rather than as any text a window shows. Each list's choice, the data
// number as typed or the seed of a later picture of a series, the three
// object switches, the picture's size, the samples per axis, and the one
// term drawn instead of the picture when there is one.
//
// Every form a recipe takes has its conversion in one place: the option
// arguments and the shell command line (command_line.h), the PNG texts
// (recipe_texts.h), the scene dump and the files read back (recipe_file.h),
// the library's rows (library/library_rows.h), and the scene and view it
// makes (picture_setup.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "program/choice_lists.h"
#include "render/component_picture.h"
#include "render/window_size.h"
#include "scene/scene_tables.h"

namespace tessaro {

struct Recipe {
    std::array<int, ListCount> choices = DefaultChoices();  // each list's item, by its position
    std::string dataNumber;                                 // as typed; its numeric prefix seeds the scene
    // A later picture of a series: its scene is drawn from this seed, its
    // view still from the lists.
    std::optional<std::uint64_t> seed;
    ObjectSwitches switches;
    // The picture's size in pixels; at first the default size code's share
    // of a 1920 x 1080 screen.
    PixelSize window{640, 360};
    int samples = 1;                     // traces per axis of each traced pixel
    std::optional<Component> component;  // drawn instead of the picture

    int Choice(int list) const { return choices[static_cast<std::size_t>(list)]; }
    // The value of the list's chosen item: 8 for the quality "  8:...".
    double Value(int list) const { return ListValues(list)[static_cast<std::size_t>(Choice(list))]; }
    std::string Code(int list) const { return ChoiceCode(list, Choice(list)); }
    // Chooses the item whose code is `code`; false, and no change, when none.
    bool SelectCode(int list, std::string_view code);

    friend bool operator==(const Recipe&, const Recipe&) = default;
};

std::ostream& operator<<(std::ostream& out, const Recipe& recipe);

// Why the recipe cannot make its picture again exactly, in one line; empty
// when it can. A data number that is not UTF-8 text (no file or window can
// carry it as it is), a side outside 1..MaxPictureSide, samples outside
// 1..MaxSamples or above 1 for a term drawn alone.
std::string RecipeProblem(const Recipe& recipe);

// A setting of the recipe that sets lists, by the name it has as a PNG text
// and as an option of tessaro-render: "quality", "objects", or "spread",
// "eye" and "color", which set three lists, one value each, written
// "X,Y,Z" with commas.
struct ListKeyword {
    std::string_view name;
    std::string_view axes;  // "X,Y,Z", "R,G,B"; empty for one list
    std::array<int, 3> lists;
    int count;
};

// In the order they are written.
std::span<const ListKeyword> ListKeywords();
const ListKeyword* FindListKeyword(std::string_view name);

// The keyword's value in the recipe: "8", "30,30,30".
std::string KeywordValue(const Recipe& recipe, const ListKeyword& keyword);

// Chooses the keyword's lists by `value`. Returns what is wrong with it,
// without the keyword's name ("3 is not offered", "Y 51 is not offered",
// "G is missing", "1,2 is not three values X,Y,Z"), or empty; the recipe
// is changed only when nothing is.
std::string SetKeywordValue(Recipe& recipe, const ListKeyword& keyword, std::string_view value);

// The values the keyword takes, as a message says them: "0 to 50 each",
// "X, Y: -50 to 50 in steps of 5; Z: ...".
std::string KeywordAllowedText(const ListKeyword& keyword);

// The names of the three switches as texts ("ground", "ellipsoids",
// "boxes", each "on" or "off") and the option that turns each off.
struct SwitchKeyword {
    std::string_view name;
    std::string_view offOption;  // "--no-ground"
    bool ObjectSwitches::*member;
};
std::span<const SwitchKeyword> SwitchKeywords();

}  // namespace tessaro
