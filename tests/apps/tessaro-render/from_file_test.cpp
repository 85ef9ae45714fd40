/*
 * Tests that ArgumentsFromFile turns a PNG or scene dump back into command-line arguments, and
 * refuses bad files with exact messages. The fixture parses one set of options, then builds the
 * view and scene from them. It writes a blank 96x54 PNG carrying the settings texts and a JSON
 * scene dump with the same seed and sample count. Tests feed the recovered arguments to
 * ParseOptions and compare them with the fixture's options. BadFile derives a damaged file from
 * the fixture's png or dump per case and expects the thrown Failure's exact text.
 */
#include "from_file.h"

#include <gtest/gtest.h>

#include "options.h"
#include "render/picture_file.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/data_number.h"
#include "scene/random_source.h"
#include "scene/scene_dump.h"

namespace tessaro {
namespace {

// Copies the bytes unchanged into a string, so the binary PNG can be passed where text is
// expected.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A picture's settings, and its PNG and scene dump as tessaro-render writes them.
class FromFile : public testing::Test {
protected:
    void SetUp() override {
        // The BadFile cases edit the dump by exact text, so they rely on these values appearing
        // literally in it, such as "4711", "width": 96 and "height": 54.
        const ParsedOptions parsed = ParseOptions({"--data", "4711", "--quality", "2", "--objects", "7", "--eye",
                                                   "-5,10,1", "--no-spheres", "--window", "96x54"});
        ASSERT_EQ(parsed.error, "");
        options = parsed.options;
        RandomSource random;
        // Reseeding from the data number before BuildScene makes the scene the one that number
        // draws.
        ReseedFromDataNumber(random, options.settings.dataNumber);
        const RenderSettings rs = ReadRenderSettings(options.settings);
        // The 96.0f matches the 96-pixel width of the window.
        view = SetUpView(ReadViewParameters(options.settings), 96.0f, rs);
        BuildScene(ReadSceneParameters(options.settings), random, scene);
        // Samples and seed come from fixture members, so a test can change them and call SetUp
        // again to get new files.
        options.samples = samples;
        // The image is blank; only the texts written into the PNG are read back.
        png = AsText(EncodePng(Image(96, 54), PictureTexts(options, "1.0.0", {96, 54}, seed)));
        dump = SceneDumpJson({options.settings.dataNumber, SelectedTexts(options.settings), options.settings.switches,
                              96, 54, rs, scene, view, seed, samples});
    }

    Options options;
    // Both members are set before SetUp runs; NoSeedOrSamplesForAPlainPictureOfADataNumber resets
    // them and rebuilds.
    std::optional<std::uint64_t> seed = 0x0123456789ABCDEFull;
    int samples = 3;
    Scene scene;
    ViewBasis view;
    std::string png, dump;
};

TEST_F(FromFile, PngAndDumpGiveTheSameOptions) {
    const std::vector<std::string> fromPng = ArgumentsFromFile(png);
    EXPECT_EQ(ArgumentsFromFile(dump), fromPng);
    // Leading blank space before the JSON must still be recognised as a dump.
    EXPECT_EQ(ArgumentsFromFile("\n  " + dump), fromPng);

    const ParsedOptions parsed = ParseOptions(fromPng);
    ASSERT_EQ(parsed.error, "");
    // Every list's selected text must come back, not just the quality list.
    for (int list = 0; list < ListCount; ++list) EXPECT_EQ(parsed.options.settings.Text(list), options.settings.Text(list));
    EXPECT_EQ(parsed.options.settings.dataNumber, "4711");
    EXPECT_EQ(parsed.options.settings.switches, options.settings.switches);
    EXPECT_EQ(parsed.options.window, (PixelSize{96, 54}));
    EXPECT_EQ(parsed.options.seed, seed);
    EXPECT_EQ(parsed.options.samples, 3);
}

// The desktop program's anti-aliased save names itself by its title.
TEST_F(FromFile, PngOfTheDesktopProgram) {
    // The Software text is the desktop program's title, followed by settings texts with 4 samples
    // and no seed.
    std::vector<PictureText> texts{{"Software", "Tessaro Ver1.0"}};
    for (PictureText& t : SettingsTexts(options.settings, {96, 54}, 4, std::nullopt)) texts.push_back(t);
    const ParsedOptions parsed = ParseOptions(ArgumentsFromFile(AsText(EncodePng(Image(96, 54), texts))));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.samples, 4);
    EXPECT_EQ(parsed.options.settings.Text(List::Quality), options.settings.Text(List::Quality));
    // One saved after the lists had changed holds no settings.
    const std::string bare = AsText(EncodePng(
        Image(96, 54), {{"Software", "Tessaro Ver1.0"}, {"window", "96x54"}, {"samples", "4"}}));
    EXPECT_THROW(ArgumentsFromFile(bare), Failure);
}

TEST_F(FromFile, NoSeedOrSamplesForAPlainPictureOfADataNumber) {
    seed.reset();
    samples = 1;
    // Calling SetUp again rewrites png and dump with no seed and one sample.
    SetUp();
    for (const std::string* file : {&png, &dump}) {
        // Only the options are taken; a parse error would show as the expectations below failing.
        const Options o = ParseOptions(ArgumentsFromFile(*file)).options;
        EXPECT_FALSE(o.seed.has_value());
        EXPECT_EQ(o.samples, 1);
    }
}

// Each case builds its bad file from the fixture's png and dump. PrintTo makes failure output show
// the case name rather than raw bytes.
struct BadFileCase {
    const char* name;
    std::function<std::string(const std::string& png, const std::string& dump)> file;
    std::string error;
    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

// Inheriting FromFile gives each parameter its own freshly built png and dump.
class BadFile : public FromFile, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, SaysWhatIsWrong) {
    try {
        ArgumentsFromFile(GetParam().file(png, dump));
        // Reached only if ArgumentsFromFile returns. An exception other than Failure escapes the
        // catch and fails the test through gtest.
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

// Replaces only the first occurrence. If `from` is absent, the EXPECT_NE reports it, and replace
// at npos then throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Cases run from wholly foreign input, through PNGs of other programs, to dumps with one field
// altered. The final lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    testing::Values(
        BadFileCase{"Empty", [](auto&, auto&) { return std::string(); },
                    "neither a PNG written by Tessaro nor a scene dump"},
        BadFileCase{"Text", [](auto&, auto&) { return std::string("hello"); },
                    "neither a PNG written by Tessaro nor a scene dump"},
        BadFileCase{"Bmp", [](auto&, auto&) { return AsText(EncodeBmp(Image(2, 2))); },
                    "a BMP file holds no settings; re-make the picture from its PNG, its scene dump or its data "
                    "number"},
        BadFileCase{"PngOfAnotherProgram", [](auto&, auto&) { return AsText(EncodePng(Image(2, 2))); },
                    "this PNG was not written by Tessaro: it names no program"},
        BadFileCase{"PngOfAnotherProgramNamed",
                    [](auto&, auto&) { return AsText(EncodePng(Image(2, 2), {{"Software", "paint 2"}})); },
                    "this PNG was not written by Tessaro but by paint 2"},
        BadFileCase{"PngWithoutAList",
                    [](auto&, auto&) { return AsText(EncodePng(Image(2, 2), {{"Software", "tessaro-render 1"}})); },
                    "it has no data setting"},
        BadFileCase{"CutPng", [](auto& png, auto&) { return png.substr(0, png.size() / 2); },
                    "the PNG file is cut short"},
        BadFileCase{"NotJson", [](auto&, auto& dump) { return dump.substr(0, 20); },
                    "not a scene dump: parse error at line 2, column 19: syntax error while parsing value - "
                    "invalid string: missing closing quote; last read: '\"tessa'"},
        // Found by the fuzzer: a number beyond the doubles is another kind of error.
        BadFileCase{"NumberBeyondTheDoubles",
                    [](auto&, auto& dump) { return Replaced(dump, "\"width\": 96", "\"width\": 1e999"); },
                    "not a scene dump: number overflow parsing '1e999'"},
        BadFileCase{"JsonArray", [](auto&, auto&) { return std::string("{}"); },
                    "not a scene dump of tessaro-render: its format is not tessaro-scene-1"},
        BadFileCase{"OtherFormat",
                    [](auto&, auto& dump) { return Replaced(dump, "tessaro-scene-1", "tessaro-scene-2"); },
                    "not a scene dump of tessaro-render: its format is not tessaro-scene-1"},
        BadFileCase{"NoDataNumber",
                    [](auto&, auto& dump) { return Replaced(dump, "\"dataNumber\"", "\"number\""); },
                    "the scene dump has no dataNumber"},
        BadFileCase{"DataNumberNotText",
                    [](auto&, auto& dump) { return Replaced(dump, "\"4711\"", "4711"); },
                    "the scene dump's dataNumber is not a text"},
        BadFileCase{"ItemNotInItsList",
                    [](auto&, auto& dump) { return Replaced(dump, "\"  2:ミッドクオリティ\"", "\"  3:ミッド\""); },
                    "the scene dump's quality is not an item of its list"},
        BadFileCase{"SeventeenLists",
                    [](auto&, auto& dump) { return Replaced(dump, "\"lists\": [\"  2:ミッドクオリティ\", ",
                                                            "\"lists\": ["); },
                    "the scene dump's lists are not 18 texts"},
        BadFileCase{"SwitchTwo", [](auto&, auto& dump) { return Replaced(dump, "[1, 0, 1]", "[1, 2, 1]"); },
                    "the scene dump's switches are not three values 0 or 1"},
        BadFileCase{"SwitchText", [](auto&, auto& dump) { return Replaced(dump, "[1, 0, 1]", "[1, \"0\", 1]"); },
                    "the scene dump's switches are not three values 0 or 1"},
        BadFileCase{"WidthZero", [](auto&, auto& dump) { return Replaced(dump, "\"width\": 96", "\"width\": 0"); },
                    "the scene dump's width is not a whole number from 1 to 32767"},
        BadFileCase{"HeightReal",
                    [](auto&, auto& dump) { return Replaced(dump, "\"height\": 54", "\"height\": 54.5"); },
                    "the scene dump's height is not a whole number from 1 to 32767"},
        BadFileCase{"SamplesNine", [](auto&, auto& dump) { return Replaced(dump, "\"samples\": 3", "\"samples\": 9"); },
                    "the scene dump's samples is not a whole number from 1 to 8"},
        BadFileCase{"SeedNumber",
                    [](auto&, auto& dump) { return Replaced(dump, "\"0x0123456789ABCDEF\"", "81985529216486895"); },
                    "the scene dump's seed is not a text"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// The message must carry the path and the system's reason text.
TEST(ReadWholeFile, NamesThePathAndTheReason) {
    EXPECT_THROW(
        {
            try {
                ReadWholeFile("/nonexistent/x.png");
            } catch (const Failure& e) {
                EXPECT_STREQ(e.what(), "cannot read /nonexistent/x.png: No such file or directory");
                // Rethrowing lets EXPECT_THROW confirm that the exception's type is Failure.
                throw;
            }
        },
        Failure);
    // A directory path must also fail as a Failure.
    EXPECT_THROW(ReadWholeFile("/"), Failure);
}

}  // namespace
}  // namespace tessaro
