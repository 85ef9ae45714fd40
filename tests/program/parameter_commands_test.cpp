#include "program/picture_setup.h"
#include "program/program_fixture.h"
#include "render/desktop_save.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "support/test_name.h"

namespace tessaro::test {
namespace {

using ParameterCommandsTest = ProgramFixture;

TEST_F(ParameterCommandsTest, StartCopiesTheRenderSettingsAndSizesTheWindow) {
    Settings().lists[List::Quality].Select(0);
    Settings().lists[List::Size].Select(1);
    Settings().lists[List::Zoom].Select(6);
    program.Dialog().Start();
    EXPECT_EQ(State().renderSettings, (RenderSettings{1, 99, -4}));
    EXPECT_EQ(window.ClientWidth(), 1280);
    EXPECT_EQ(window.ClientHeight(), 720);
    EXPECT_TRUE(window.Shown());
    EXPECT_EQ(Caption(), "");
    EXPECT_DOUBLE_EQ(State().view.screenScale, 1280 / 256.0 * 0.99 * 2);
}

// The scene a data number text gives when typed into a fresh program.
Scene SceneOf(const std::string& text) {
    Settings settings;
    RandomSource random;
    ReseedFromDataNumber(random, text);
    Scene scene;
    BuildScene(SceneParametersOf(RecipeOf(settings)), random, scene);
    return scene;
}

bool SameTables(const Scene& a, const Scene& b) {
    return a.objectTable == b.objectTable && a.materialTable == b.materialTable;
}

TEST_F(ParameterCommandsTest, TheDataNumberAloneDecidesTheScene) {
    Settings().dataNumber = "123abc";
    program.Dialog().Start();
    EXPECT_TRUE(SameTables(State().scene, SceneOf("123")));

    // A negative number is reproducible, and not the scene of its positive.
    Settings().dataNumber = "-5";
    program.Dialog().Start();
    const Scene first = State().scene;
    program.Dialog().Start();
    EXPECT_TRUE(SameTables(State().scene, first));
    EXPECT_FALSE(SameTables(first, SceneOf("5")));
}

TEST_F(ParameterCommandsTest, ZeroTakesTheLastNumberOfTheList) {
    Settings().dataNumberList = {"17", "4711"};
    Settings().dataNumber = "0";
    program.Dialog().Start();
    EXPECT_EQ(Settings().dataNumber, "4711");
    EXPECT_TRUE(SameTables(State().scene, SceneOf("4711")));
}

// With nothing to read the number from, the start draws a new one, as the
// new-number button does: the box, its list and the scene all hold it.
TEST_F(ParameterCommandsTest, EmptyNumberWithEmptyListDrawsANewOne) {
    for (const char* typed : {"", "abc", "0"}) {
        Settings().dataNumber = typed;
        Settings().dataNumberList.clear();
        program.Dialog().Start();
        const std::string number = Settings().dataNumber;
        EXPECT_NE(ValueOfText(number), 0) << typed;
        EXPECT_EQ(Settings().dataNumberList, std::vector<std::string>{number}) << typed;
        EXPECT_TRUE(SameTables(State().scene, SceneOf(number))) << typed;
    }
}

// A number restored with its picture stands even where it reads as zero
// (the renderer's --data abc): the user gave it. Its scene is then the one
// the random source gives unseeded, the same in every fresh program.
TEST_F(ParameterCommandsTest, RestoredNumberThatReadsAsZeroStands) {
    Settings().dataNumberList.clear();
    Recipe recipe = RecipeOf(Settings());
    recipe.dataNumber = "abc";
    recipe.window = PictureSizeOf(window);
    program.Dialog().Restore(recipe);
    program.Dialog().Start();
    EXPECT_EQ(Settings().dataNumber, "abc");
    EXPECT_TRUE(Settings().dataNumberList.empty());
    EXPECT_TRUE(SameTables(State().scene, SetUpPicture(recipe).scene));
}

// A restored picture of a series draws its seed's scene for as long as its
// number stands; a number that reads as zero is replaced as always, and the
// seed stays with it.
TEST_F(ParameterCommandsTest, RestoredSeedDrawsItsSceneUntilTheNumberChanges) {
    for (const char* number : {"4711", "abc", ""}) {
        Recipe recipe = RecipeOf(Settings());
        recipe.dataNumber = number;
        recipe.seed = 0x8B41D0955B401714u;
        recipe.window = PictureSizeOf(window);
        program.Dialog().Restore(recipe);
        for (int again = 0; again < 2; ++again) {
            program.Dialog().Start();
            EXPECT_TRUE(SameTables(State().scene, SetUpPicture(recipe).scene)) << number;
        }
    }
    Settings().dataNumber = "17";
    program.Dialog().Start();
    EXPECT_TRUE(SameTables(State().scene, SceneOf("17")));
}

TEST_F(ParameterCommandsTest, NewNumberAppendsAndLeavesTheSourceSeededFromIt) {
    Settings().switches = {false, false, false};
    program.Dialog().SwitchesChanged();
    ASSERT_FALSE(Enabled(Command::Start));

    program.Dialog().NewNumber();
    const std::string number = Settings().dataNumber;
    const double value = ValueOfText(number);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 999998);
    EXPECT_EQ(number, TextOfNumber(value));
    EXPECT_EQ(Settings().dataNumberList, std::vector<std::string>{number});
    EXPECT_EQ(Caption(), std::string(TitleCaption));
    EXPECT_TRUE(Enabled(Command::Start));

    // The same clock tick gives a new number the next time.
    program.Dialog().NewNumber();
    EXPECT_EQ(Settings().dataNumberList.size(), 2u);
    EXPECT_NE(Settings().dataNumberList[0], Settings().dataNumberList[1]);
}

struct SwitchCase {
    const char* name;
    ObjectSwitches switches;
    bool startEnabled;
    friend void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }
};

class ObjectSwitchTest : public ProgramFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ObjectSwitchTest, StartNeedsAtLeastOneKind) {
    Settings().switches = GetParam().switches;
    program.Dialog().SwitchesChanged();
    EXPECT_EQ(Enabled(Command::Start), GetParam().startEnabled);
}

INSTANTIATE_TEST_SUITE_P(Switches, ObjectSwitchTest,
                         ::testing::Values(SwitchCase{"None", {false, false, false}, false},
                                           SwitchCase{"GroundOnly", {true, false, false}, true},
                                           SwitchCase{"SpheresOnly", {false, true, false}, true},
                                           SwitchCase{"CubesOnly", {false, false, true}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParameterCommandsTest, LiveViewChangeTakesTheEyeNowButZoomFromTheLastStart) {
    program.Dialog().Start();
    const double scale = State().view.screenScale;
    Settings().Choose(List::EyeX, "-30");
    Settings().Choose(List::Zoom, "2");
    program.Dialog().ApplyEye();
    EXPECT_EQ(State().view.eye, (Vec3{-30, 40, 20}));
    EXPECT_EQ(State().view.screenScale, scale);
}

TEST_F(ParameterCommandsTest, SaveWritesThePreviewUnderADatedName) {
    State().dialog.preview = Image(4, 3, 0x123456);
    clock.now = TimeOfDay(15, 30, 7);
    program.Dialog().SaveToDesktop();
    EXPECT_EQ(Caption(), "保存しました。");
    ASSERT_EQ(files.order.size(), 1u);
    EXPECT_EQ(files.order[0], "/home/user/Desktop/TessaroNo4711-153007.BMP");

    // A second save in the same second does not replace the first, and
    // costs one write, not one per name tried.
    program.Dialog().SaveToDesktop();
    EXPECT_EQ(files.order.at(1), "/home/user/Desktop/TessaroNo4711-153007_02.BMP");
    EXPECT_EQ(files.calls, 2);
}

TEST_F(ParameterCommandsTest, AFailedSaveSaysSo) {
    State().dialog.preview = Image(4, 3);
    files.failing = true;
    program.Dialog().SaveToDesktop();
    EXPECT_EQ(Caption(), "保存できませんでした。");

    // Nothing to save is a failure too.
    files.failing = false;
    State().dialog.preview = Image();
    program.Dialog().SaveToDesktop();
    EXPECT_EQ(Caption(), "保存できませんでした。");
    EXPECT_TRUE(files.order.empty());
}

struct NameCase {
    const char* typed;
    const char* namePart;
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << testing::PrintToString(c.typed); }
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeNameTest, TypedTextCannotLeaveTheFolder) {
    EXPECT_EQ(SafeNamePart(GetParam().typed), GetParam().namePart);
}

INSTANTIATE_TEST_SUITE_P(Names, SafeNameTest,
                         ::testing::Values(NameCase{"4711", "4711"}, NameCase{"123abc", "123abc"},
                                           NameCase{"../x", "__x"}, NameCase{"a/b", "a_b"},
                                           NameCase{"a\\b", "a_b"}, NameCase{"1.5", "1.5"},
                                           NameCase{"tab\there", "tab_here"}, NameCase{"..", "_"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return CaseName(info.index, info.param.typed); });

TEST(SafeNameTest, LongTextIsCutBetweenCharacters) {
    EXPECT_EQ(SafeNamePart(std::string(300, '7')), std::string(MaxNamePartBytes, '7'));
    // "番" is three bytes: 77 of them fill 231, one more than fits.
    std::string japanese;
    for (int i = 0; i < 77; ++i) japanese += "番";
    EXPECT_EQ(SafeNamePart(japanese), japanese.substr(0, 228));
    EXPECT_EQ(SafeNamePart(japanese.substr(0, 228)), japanese.substr(0, 228));
}

TEST(DesktopFolderTest, WinDirOrTheUserDesktop) {
    EXPECT_EQ(DesktopFolder("", "/home/u/Desktop"), "/home/u/Desktop");
    EXPECT_EQ(DesktopFolder("/win", "/home/u/Desktop"), "/win/ﾃﾞｽｸﾄｯﾌﾟ");
}

TEST_F(ParameterCommandsTest, ReportCommandOnlyShowsTheReport) {
    program.Dialog().ShowReport();
    EXPECT_EQ(report.shown, 1);
    EXPECT_EQ(State().renderSettings, RenderSettings{});
}

}  // namespace
}  // namespace tessaro::test
