/*
 * Checks that Settings starts with the right default item in every choice list and the expected
 * item count, first item and last item per list. It also checks the eye-distance list that has no
 * zero, and that ChoiceList selection stays within bounds. Further tests cover choosing by code
 * whatever the display language, and how a recipe from default or edited settings maps to scene
 * and view parameters.
 */
#include "program/settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program/picture_setup.h"

namespace tessaro {
namespace {

TEST(Settings, SelectsTheDefaultOfEveryList) {
    const Settings settings;
    // One default text per list, in list order; the ASSERT below checks there is exactly one per
    // list before any indexing.
    const std::vector<std::string> expected = {"  8:イメージテスト", " 95:画面 1/3", "15", "30", "7", "30", "30",
                                               "0",  "5", "6", "3", "5", "5", "5", "5", "20", "40", "20"};
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(ListCount));
    for (int list = 0; list < ListCount; ++list)
        EXPECT_EQ(settings.Text(list), expected[static_cast<std::size_t>(list)]) << "list " << list;
}

// One case per list: its index, its item count, and its first and last item text; PrintTo makes
// the case name appear in test output.
struct ListShape {
    const char* name;
    int list;
    std::size_t size;
    std::string first;
    std::string last;
    friend void PrintTo(const ListShape& c, std::ostream* out) { *out << c.name; }
};

class SettingsListTest : public testing::TestWithParam<ListShape> {};

TEST_P(SettingsListTest, HasItsItemsInInsertionOrder) {
    const Settings settings;
    const auto& items = settings.lists[static_cast<std::size_t>(GetParam().list)].Items();
    ASSERT_EQ(items.size(), GetParam().size);
    EXPECT_EQ(items.front(), GetParam().first);
    EXPECT_EQ(items.back(), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SettingsListTest,
    testing::Values(ListShape{"Quality", List::Quality, 6, "  1:超ハイクオリティ", " 32:ラフレイアウト"},
                    ListShape{"Size", List::Size, 6, "100:フルスクリーン", " 90:画面 1/6"},
                    ListShape{"ObjectCount", List::ObjectCount, 49, "2", "50"},
                    ListShape{"SpreadX", List::SpreadX, 51, "0", "50"},
                    ListShape{"SpreadY", List::SpreadY, 51, "0", "50"},
                    ListShape{"SpreadZ", List::SpreadZ, 51, "0", "50"},
                    ListShape{"Sharpness", List::Sharpness, 10, "0", "9"},
                    ListShape{"Ambient", List::Ambient, 10, "0", "9"},
                    ListShape{"Blue", List::Blue, 10, "0", "9"},
                    ListShape{"Zoom", List::Zoom, 7, "2", "-4"},
                    ListShape{"EyeX", List::EyeX, 21, "-50", "50"},
                    ListShape{"EyeZ", List::EyeZ, 21, "-50", "50"}),
    [](const testing::TestParamInfo<ListShape>& info) { return std::string(info.param.name); });

TEST(Settings, EyeDistanceOffersOneInsteadOfZero) {
    const Settings settings;
    const auto& x = settings.lists[List::EyeX].Items();
    const auto& y = settings.lists[List::EyeY].Items();
    const auto& z = settings.lists[List::EyeZ].Items();
    // Item 10 is the middle of the 21 items, with steps of 5 on each side.
    EXPECT_EQ(x[10], "0");
    EXPECT_EQ(y[10], "0");
    // EyeZ's middle item is "1" where the other axes have "0", and the loop below confirms that
    // "0" appears nowhere in EyeZ.
    EXPECT_EQ(z[10], "1");
    EXPECT_EQ(z[9], "-5");
    EXPECT_EQ(z[11], "5");
    for (const auto& item : z) EXPECT_NE(item, "0");
}

TEST(Settings, StartsWithEmptyDataNumberSwitchesOnAndSeriesOff) {
    const Settings settings;
    EXPECT_TRUE(settings.dataNumber.empty());
    EXPECT_TRUE(settings.dataNumberList.empty());
    EXPECT_EQ(settings.switches, (ObjectSwitches{true, true, true}));
    EXPECT_FALSE(settings.series);
}

TEST(ChoiceList, SelectsOnlyItemsThatExist) {
    // Four items with index 2 selected, which shows "0".
    ChoiceList list({"2", "1", "0", "-1"}, 2);
    // Selecting out of range, past the end or negative, returns false and keeps the current
    // selection.
    EXPECT_FALSE(list.Select(4));
    EXPECT_FALSE(list.Select(-1));
    EXPECT_EQ(list.Text(), "0");
    EXPECT_TRUE(list.Select(3));
    EXPECT_EQ(list.Text(), "-1");
}

// The lists are read through their codes, in either language.
TEST(Settings, ChoosesByCodeWhateverTheItemsShow) {
    // Choose matches the list's codes rather than the shown text, so "32" selects Quality index 5
    // in both languages.
    for (Language language : {Language::Japanese, Language::English}) {
        Settings settings{Texts(language)};
        EXPECT_TRUE(settings.Choose(List::Quality, "32"));
        EXPECT_EQ(settings.lists[List::Quality].Index(), 5);
        EXPECT_TRUE(settings.Choose(List::EyeZ, "1"));
        // "0" is not an EyeZ code and "3" is not a quality code, so both return false and leave
        // the selection at 5.
        EXPECT_FALSE(settings.Choose(List::EyeZ, "0"));
        EXPECT_FALSE(settings.Choose(List::Quality, "3"));
        EXPECT_EQ(settings.lists[List::Quality].Index(), 5);
        EXPECT_EQ(RecipeOf(settings).Code(List::Quality), "32");
    }
}

// The scene's and the view's defaults are those of a freshly loaded window.
TEST(SceneParametersOf, DefaultListsGiveTheDefaultParameters) {
    const Recipe recipe = RecipeOf(Settings());
    // The default lists must map to the default-constructed scene and view parameters.
    EXPECT_TRUE(SceneParametersOf(recipe) == SceneParameters());
    EXPECT_TRUE(ViewParametersOf(recipe) == ViewParameters());
}

TEST(SceneParametersOf, ColourLevelZeroSwitchesTheChannelOff) {
    Settings settings;
    // Choosing red level "0" gives red 0 and clears redOn, while green stays on.
    settings.Choose(List::Red, "0");
    const SceneParameters p = SceneParametersOf(RecipeOf(settings));
    EXPECT_EQ(p.red, 0);
    EXPECT_FALSE(p.redOn);
    EXPECT_TRUE(p.greenOn);
}

}  // namespace
}  // namespace tessaro
