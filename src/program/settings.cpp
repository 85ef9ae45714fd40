/*
 * Fills the window's model from the fixed choice tables and moves selections between it and a
 * recipe by index, so a recipe made under one language's item texts applies under the other.
 * ChoiceList::Select refuses out-of-range indexes and leaves the selection as it was.
 */
#include "program/settings.h"

namespace tessaro {

ChoiceList::ChoiceList(std::vector<std::string> items, int selected) : items_(std::move(items)) {
    // An out-of-range default leaves index 0 selected.
    Select(selected);
}

bool ChoiceList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    index_ = index;
    return true;
}

Settings::Settings(const Texts& texts) {
    const std::array<int, ListCount> defaults = DefaultChoices();
    for (int list = 0; list < ListCount; ++list) {
        std::vector<std::string> items;
        for (int choice = 0; choice < static_cast<int>(ListValues(list).size()); ++choice)
            items.push_back(ItemText(list, choice, texts));
        lists[static_cast<std::size_t>(list)] = ChoiceList(std::move(items), defaults[static_cast<std::size_t>(list)]);
    }
}

bool Settings::Choose(int list, std::string_view code) {
    const std::optional<int> choice = ChoiceOfCode(list, code);
    // ChoiceOfCode finds the index, and Select still checks it against this list's items.
    return choice && lists.at(static_cast<std::size_t>(list)).Select(*choice);
}

Recipe RecipeOf(const Settings& settings) {
    Recipe recipe;
    for (int list = 0; list < ListCount; ++list)
        recipe.choices[static_cast<std::size_t>(list)] = settings.lists[static_cast<std::size_t>(list)].Index();
    recipe.dataNumber = settings.dataNumber;
    recipe.switches = settings.switches;
    return recipe;
}

void ApplyRecipe(const Recipe& recipe, Settings& settings) {
    for (int list = 0; list < ListCount; ++list)
        settings.lists[static_cast<std::size_t>(list)].Select(recipe.Choice(list));
    settings.dataNumber = recipe.dataNumber;
    settings.switches = recipe.switches;
}

}  // namespace tessaro
