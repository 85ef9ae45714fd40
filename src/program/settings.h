// The parameter window's settings as a plain model: the eighteen fixed-choice
// lists, the data number with its list of earlier numbers, the series switch
// and the three object switches. The window shows exactly this model; the
// headless renderer and the tests drive it directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/choice_lists.h"
#include "program/recipe.h"
#include "program/texts.h"
#include "scene/scene_tables.h"

namespace tessaro {

// An ordered list of item texts and the index of the selected one.
class ChoiceList {
public:
    ChoiceList() = default;
    ChoiceList(std::vector<std::string> items, int selected);

    const std::vector<std::string>& Items() const { return items_; }
    int Index() const { return index_; }
    // The selected item's text as the list shows it.
    const std::string& Text() const { return items_.at(static_cast<std::size_t>(index_)); }

    // Selects an item by index; false (and no change) when out of range.
    bool Select(int index);

private:
    std::vector<std::string> items_;
    int index_ = 0;
};

struct Settings {
    // Built with the items and the default selections of a freshly loaded
    // window, the quality and size items in the language of `texts`.
    explicit Settings(const Texts& texts);
    Settings() : Settings(Texts()) {}

    std::array<ChoiceList, ListCount> lists;
    std::string dataNumber;                   // Combo2's text, as typed
    std::vector<std::string> dataNumberList;  // Combo2's entries; only grows
    bool series = false;                      // Check1: automatic series of 10 files
    ObjectSwitches switches;                  // Check2(0..2)

    const std::string& Text(int list) const { return lists.at(static_cast<std::size_t>(list)).Text(); }
    // Selects the list's item whose code is `code` ("-30", "8"), as a user
    // picks it; false, and no change, when the list offers none.
    bool Choose(int list, std::string_view code);
};

// What the lists, the data number and the switches make, as a recipe: each
// list's choice, whatever language its items show. The size, the seed and
// the samples are left as a fresh recipe has them, for the caller to set.
Recipe RecipeOf(const Settings& settings);

// Takes the recipe's choices, data number and switches into the window.
void ApplyRecipe(const Recipe& recipe, Settings& settings);

}  // namespace tessaro
