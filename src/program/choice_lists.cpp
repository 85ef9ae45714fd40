/*
 * Holds a fixed table of the lists, each with its message name, its ordered values, its default
 * position and, for quality and size, the catalogue ids of its item texts. Every public function
 * indexes that table by list number. A code is the plain number text of a value, and an item text
 * comes either from the catalogue or from that same number. Reading back searches the values or
 * the texts in order and returns the first matching position.
 */
#include "program/choice_lists.h"

#include <vector>

#include "scene/conversions.h"

namespace tessaro {

namespace {

// Arithmetic sequences built at compile time: Counting<7>(2, -1) is 2, 1, 0, -1, -2, -3, -4, the
// zoom list.
template <std::size_t N>
constexpr std::array<double, N> Counting(int from, int step) {
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = from + step * static_cast<int>(i);
    return values;
}

// The eye lists count from -50 to 50 in steps of 5; the eye never stands on
// the target, so the distance list offers 1 where the others offer 0.
constexpr std::array<double, 21> EyeValues(double middle) {
    // Position 10 is where the count reaches 0 (-50 + 5 × 10), so that item becomes the middle
    // value.
    std::array<double, 21> values = Counting<21>(-50, 5);
    values[10] = middle;
    return values;
}

constexpr std::array<double, 6> QualityValues{1, 2, 4, 8, 16, 32};
constexpr std::array<double, 6> SizeValues{100, 99, 97, 95, 93, 90};
// Counting<49>(2, 1) runs from 2 to 50; the spread lists run from 0 to 50 and the level lists from
// 0 to 9.
constexpr std::array<double, 49> ObjectCountValues = Counting<49>(2, 1);
constexpr std::array<double, 51> SpreadValues = Counting<51>(0, 1);
constexpr std::array<double, 10> LevelValues = Counting<10>(0, 1);
constexpr std::array<double, 7> ZoomValues = Counting<7>(2, -1);
constexpr std::array<double, 21> EyeAcross = EyeValues(0);
constexpr std::array<double, 21> EyeDistance = EyeValues(1);

// The quality and size items carry their number right-aligned in their
// first three characters, then a name, which the text catalogue holds.
constexpr TextId QualityTexts[] = {TextId::Quality1, TextId::Quality2,  TextId::Quality4,
                                   TextId::Quality8, TextId::Quality16, TextId::Quality32};
constexpr TextId SizeTexts[] = {TextId::Size100, TextId::Size99, TextId::Size97,
                                TextId::Size95,  TextId::Size93, TextId::Size90};

// One list's description; defaultChoice is a position in values, not a value, so 3 in the quality
// list selects 8.
struct ListRow {
    std::string_view name;
    std::span<const double> values;
    int defaultChoice;
    const TextId* named;  // the item texts of a named list, else null: the value's plain text
};

// In the order of the List indices.
constexpr ListRow Lists[ListCount] = {
    {"quality", QualityValues, 3, QualityTexts}, {"size-code", SizeValues, 3, SizeTexts},
    {"objects", ObjectCountValues, 13, nullptr}, {"spread X", SpreadValues, 30, nullptr},
    {"sharpness", LevelValues, 7, nullptr},      {"spread Y", SpreadValues, 30, nullptr},
    {"spread Z", SpreadValues, 30, nullptr},     {"zoom", ZoomValues, 2, nullptr},
    {"ambient", LevelValues, 5, nullptr},        {"diffuse", LevelValues, 6, nullptr},
    {"mirror", LevelValues, 3, nullptr},         {"highlight", LevelValues, 5, nullptr},
    {"color R", LevelValues, 5, nullptr},        {"color G", LevelValues, 5, nullptr},
    {"color B", LevelValues, 5, nullptr},        {"eye X", EyeAcross, 14, nullptr},
    {"eye Y", EyeAcross, 18, nullptr},           {"eye Z", EyeDistance, 14, nullptr},
};

// No range check: list must be 0 to ListCount - 1, and choices passed on must be valid positions
// in the list.
const ListRow& Row(int list) { return Lists[static_cast<std::size_t>(list)]; }

}  // namespace

std::span<const double> ListValues(int list) { return Row(list).values; }

std::array<int, ListCount> DefaultChoices() {
    std::array<int, ListCount> choices{};
    for (int list = 0; list < ListCount; ++list) choices[static_cast<std::size_t>(list)] = Row(list).defaultChoice;
    return choices;
}

std::string ItemText(int list, int choice, const Texts& texts) {
    const ListRow& row = Row(list);
    // Named lists take their text from the catalogue, so the same choice reads differently in each
    // language; other lists show the same number text as the code.
    if (row.named != nullptr) return texts.String(row.named[choice]);
    return TextOfNumber(row.values[static_cast<std::size_t>(choice)]);
}

std::string ChoiceCode(int list, int choice) {
    return TextOfNumber(Row(list).values[static_cast<std::size_t>(choice)]);
}

std::optional<int> ChoiceOfCode(int list, std::string_view code) {
    double value = 0;
    try {
        // A code that does not parse as a whole number is simply no choice, not an error.
        value = StrictValueOfText(code);
    } catch (const Failure&) {
        return std::nullopt;
    }
    const std::span<const double> values = Row(list).values;
    // A code matches by equal value: "-5" in an eye list is choice 9, since -50 + 5 × 9 = -5.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> ChoiceOfItemText(int list, std::string_view text) {
    const int items = static_cast<int>(Row(list).values.size());
    // Japanese texts are tried before English; unnamed lists give the same text in both, so they
    // match on the first pass.
    for (Language language : {Language::Japanese, Language::English})
        for (int choice = 0; choice < items; ++choice)
            if (ItemText(list, choice, Texts(language)) == text) return choice;
    return std::nullopt;
}

std::string_view ListName(int list) { return Row(list).name; }

std::string AllowedText(int list) {
    const std::span<const double> values = Row(list).values;
    std::string text;
    for (std::size_t i = 0; i < values.size();) {
        // At least four values rising in equal steps read "first to last",
        // with the step named when it is not 1.
        std::size_t end = i + 1;
        // A run only forms when values rise, so the falling size and zoom lists are listed one
        // value at a time.
        if (end < values.size() && values[end] > values[i]) {
            const double step = values[end] - values[i];
            while (end < values.size() && values[end] - values[end - 1] == step) ++end;
        }
        if (!text.empty()) text += ", ";
        // Quality's steps grow (1, 2, 4, ...), so no run reaches four. Eye Z's 1 at position 10
        // breaks its run, giving "-50 to -5 in steps of 5, 1, 5 to 50 in steps of 5".
        if (end - i >= 4) {
            const double step = values[i + 1] - values[i];
            text += TextOfNumber(values[i]) + " to " + TextOfNumber(values[end - 1]);
            if (step != 1) text += " in steps of " + TextOfNumber(step);
            i = end;
        } else {
            text += TextOfNumber(values[i]);
            ++i;
        }
    }
    return text;
}

}  // namespace tessaro
