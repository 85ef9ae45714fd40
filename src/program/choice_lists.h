// The eighteen fixed-choice lists of the parameter window: the values each
// offers, in its order, the item a freshly loaded window selects, the text
// each item shows in either language, and the language-free code a choice
// is stored and passed as.
//
// A choice is the position of an item in its list. Its code is the item's
// value as a plain number ("8" for "  8:イメージテスト", "-5" for "-5"): no
// two items of a list share a value, so the code names the item in every
// language, and it is what a PNG text, an option of tessaro-render and the
// picture library hold.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "program/texts.h"

namespace tessaro {

// Indices of the eighteen lists, Combo1(0) .. Combo1(17).
namespace List {
enum : int {
    Quality = 0,
    Size = 1,
    ObjectCount = 2,
    SpreadX = 3,
    Sharpness = 4,
    SpreadY = 5,
    SpreadZ = 6,
    Zoom = 7,
    Ambient = 8,
    Diffuse = 9,
    Mirror = 10,
    Highlight = 11,
    Red = 12,
    Green = 13,
    Blue = 14,
    EyeX = 15,
    EyeY = 16,
    EyeZ = 17,
};
}  // namespace List

inline constexpr int ListCount = 18;

// The values a list offers, in list order.
std::span<const double> ListValues(int list);

// The choice of every list in a freshly loaded window.
std::array<int, ListCount> DefaultChoices();

// The text item `choice` of the list shows in the language of `texts`:
// "  8:イメージテスト" (or "  8:Image test"), "15", "-5".
std::string ItemText(int list, int choice, const Texts& texts);

// The code of a choice: its value as a plain number, "8", "95", "-5".
std::string ChoiceCode(int list, int choice);

// The choice a code names: a number, read as a whole (StrictValueOfText),
// equal to the value of one of the list's items. Nothing for any other text.
std::optional<int> ChoiceOfCode(int list, std::string_view code);

// The choice whose item text, in either language, is exactly `text`, as
// the picture library and the scene dump kept choices before they kept
// codes. Nothing for any other text.
std::optional<int> ChoiceOfItemText(int list, std::string_view text);

// The short name of a list in messages: "quality", "spread X", "eye Z".
std::string_view ListName(int list);

// The values a list offers, as a message says them, runs of four or more in
// equal steps shortened: "1, 2, 4, 8, 16, 32", "2 to 50", "-50 to 50 in
// steps of 5".
std::string AllowedText(int list);

}  // namespace tessaro
