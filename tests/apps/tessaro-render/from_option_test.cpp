// --from: the recipe of a PNG, a scene dump or a library entry put in front
// of the command line, read through the core's one reader of files.
#include "from_option.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

#include "library/library.h"
#include "program/picture_setup.h"
#include "program/recipe_file.h"
#include "render/picture_file.h"
#include "run_failures.h"
#include "support/save_fixture.h"
#include "version.h"

namespace tessaro::test {
namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// How a run of these arguments ends: the options it draws, or the status it
// exits with and its message.
struct Outcome {
    int status = 0;
    std::string message;
    Options options;
};

// A picture's recipe, its PNG and its scene dump as tessaro-render writes
// them, in a fresh folder with an empty library path.
class FromOption : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        const ParsedOptions parsed =
            ParseOptions({"--data", "4711", "--quality", "2", "--objects", "7", "--eye", "-5,10,1", "--no-spheres",
                          "--window", "96x54", "--samples", "3", "--seed", "0x0123456789ABCDEF"});
        ASSERT_EQ(parsed.error, "");
        recipe = parsed.options.recipe;
        png = AsText(EncodePng(Image(96, 54), PictureTextsOf(recipe)));
        const PictureSetup setup = SetUpPicture(recipe);
        dump = RecipeDumpJson(recipe, setup.renderSettings, setup.scene, setup.view);
        Write("a.png", png);
        Write("a.json", dump);
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    Outcome Run(const std::vector<std::string>& args) const {
        ParsedOptions parsed = ParseOptions(args);
        if (!parsed.error.empty()) return {2, parsed.error, {}};
        try {
            PrependFrom(args, Path("library.sqlite3"), parsed);
            return {0, "", parsed.options};
        } catch (const UsageFailure& e) {
            return {2, e.what(), {}};
        } catch (const Failure& e) {
            return {1, e.what(), {}};
        }
    }

    Recipe recipe;
    std::string png, dump;
};

TEST_F(FromOption, PngAndDumpGiveTheRecipeBack) {
    Write("spaced.json", "\n  " + dump);
    for (const char* name : {"a.png", "a.json", "spaced.json"}) {
        const Outcome outcome = Run({"--from", Path(name)});
        ASSERT_EQ(outcome.message, "") << name;
        EXPECT_EQ(outcome.options.recipe, recipe) << name;
        EXPECT_TRUE(outcome.options.dataGiven) << name;
    }
}

// The options beside --from come after the file's, wherever they stand.
TEST_F(FromOption, OptionsBesideItOverrideTheFile) {
    const Outcome outcome = Run(
        {"--window", "8x4", "--from", Path("a.png"), "--quality", "1", "--no-ground", "--data", "12", "-o", "x.png"});
    ASSERT_EQ(outcome.message, "");
    Recipe expected = recipe;
    expected.window = {8, 4};
    expected.SelectCode(List::Quality, "1");
    expected.switches.ground = false;
    expected.dataNumber = "12";
    EXPECT_EQ(outcome.options.recipe, expected);
    EXPECT_EQ(outcome.options.outPath, "x.png");
    EXPECT_EQ(outcome.options.format, PictureFormat::Png);
}

// A picture of one term names its term: --from draws that term again, not
// the plain picture.
TEST_F(FromOption, TermPngKeepsItsTerm) {
    Recipe term = recipe;
    term.samples = 1;
    term.component = Component::Depth;
    Write("depth.png", AsText(EncodePng(Image(96, 54), PictureTextsOf(term, {{"Mapping", "grey"}}))));
    const Outcome outcome = Run({"--from", Path("depth.png"), "-o", "again.png"});
    ASSERT_EQ(outcome.message, "");
    EXPECT_EQ(outcome.options.recipe, term);
}

// The desktop program's smooth save names itself by its title.
TEST_F(FromOption, PngOfTheDesktopProgram) {
    std::vector<PictureText> texts = PictureTextsOf(recipe);
    texts.front().text = "Tessaro Ver1.0";
    Write("desktop.png", AsText(EncodePng(Image(96, 54), texts)));
    const Outcome outcome = Run({"--from", Path("desktop.png")});
    ASSERT_EQ(outcome.message, "");
    EXPECT_EQ(outcome.options.recipe, recipe);
}

struct BadFileCase {
    const char* name;
    std::function<std::string(const std::string& png, const std::string& dump)> file;
    std::string error;
    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

class BadFile : public FromOption, public testing::WithParamInterface<BadFileCase> {};

// Refused with status 2 and one line: the option, the file and what is wrong.
TEST_P(BadFile, SaysWhatIsWrong) {
    Write("bad", GetParam().file(png, dump));
    const Outcome outcome = Run({"--from", Path("bad"), "-o", "x.png"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.message, "--from " + Path("bad") + ": " + GetParam().error);
}

// The texts of the fixture's recipe without `keyword`, or with its text set.
std::string PngWithText(const Recipe& recipe, const std::string& keyword, std::optional<std::string> text) {
    std::vector<PictureText> texts = PictureTextsOf(recipe);
    std::erase_if(texts, [&](const PictureText& t) { return t.keyword == keyword; });
    if (text) texts.push_back({keyword, *text});
    return AsText(EncodePng(Image(2, 2), texts));
}

Recipe Sampled() {
    Recipe recipe;
    recipe.dataNumber = "5";
    recipe.samples = 3;
    return recipe;
}

// The reader's own table of bad files is tests/program/recipe_file_test.cpp;
// here, that each of its refusals reaches the command line whole.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    testing::Values(
        BadFileCase{"Bmp", [](auto&, auto&) { return AsText(EncodeBmp(Image(2, 2))); },
                    "a BMP file holds no settings; re-make the picture from its PNG, its scene dump or its data "
                    "number"},
        // Read into 32 bits, 2^32 + 1 would be a width of 1.
        BadFileCase{"PngWindowBeyond32Bits",
                    [](auto&, auto&) { return PngWithText(Sampled(), "window", "4294967297x1"); },
                    "window: 4294967297x1 is not WIDTHxHEIGHT with each side 1 to 32767"},
        // A term is drawn from one trace a pixel: such a file holds what no
        // writer writes.
        BadFileCase{"PngTermWithSamples", [](auto&, auto&) { return PngWithText(Sampled(), "Component", "depth"); },
                    "samples: 3 does not go with component depth, which is drawn from one trace a pixel"},
        BadFileCase{"NotJson", [](auto&, auto& dump) { return dump.substr(0, 20); },
                    "not a scene dump: parse error at line 2, column 19: syntax error while parsing value - "
                    "invalid string: missing closing quote; last read: '\"tessa'"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(FromOption, FileThatCannotBeReadNamesThePathAndTheReason) {
    const Outcome missing = Run({"--from", Path("none.png")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.message,
              "--from " + Path("none.png") + ": cannot be read: No such file or directory");
    const Outcome folder = Run({"--from", Path("")});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.message, "--from " + Path("") + ": cannot be read: Is a directory");
}

struct ConflictCase {
    std::vector<std::string> args;  // after --from a.png
    std::string error;              // after "--from <path>: "
    friend void PrintTo(const ConflictCase& c, std::ostream* out) {
        for (const std::string& arg : c.args) *out << arg << ' ';
    }
};

class FileAndOptions : public FromOption, public testing::WithParamInterface<ConflictCase> {};

// What the file's recipe does not go with is told as the file's: the options
// alone were good.
TEST_P(FileAndOptions, ThatDoNotGoTogetherAreRefused) {
    Recipe term = recipe;
    term.samples = 1;
    term.component = Component::Normal;
    Write("normal.png", AsText(EncodePng(Image(2, 2), PictureTextsOf(term))));
    std::vector<std::string> args = GetParam().args;
    const std::string file = Path(args.front());
    args.front() = file;
    args.insert(args.begin(), "--from");
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.message, "--from " + file + ": " + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Conflicts, FileAndOptions,
    testing::Values(
        ConflictCase{{"a.png", "--data-range", "1..2", "-o", "x{data}.png"},
                     "the picture was drawn from seed 0x0123456789ABCDEF, which --data-range would repeat; leave one "
                     "of them out"},
        ConflictCase{{"a.png", "--component", "depth"},
                     "the picture was drawn with --samples 3, which --component does not take; give --samples 1 too"},
        ConflictCase{{"normal.png", "--report", "r.txt"}, "--component: draws no run to report on; leave out --report"},
        ConflictCase{{"normal.png", "--samples", "2"},
                     "--component: draws each traced pixel's term from one trace; leave out --samples"},
        ConflictCase{{"normal.png", "--explain", "1,1"}, "--explain: prints no picture; leave out --component"}),
    [](const testing::TestParamInfo<ConflictCase>& info) { return "r" + std::to_string(info.index); });

// Given beside it, what the file's recipe would not go with is settled.
TEST_F(FromOption, OptionsBesideItSettleAConflict) {
    const Outcome term = Run({"--from", Path("a.png"), "--component", "depth", "--samples", "1"});
    ASSERT_EQ(term.message, "");
    EXPECT_EQ(term.options.recipe.component, Component::Depth);
    EXPECT_EQ(term.options.recipe.samples, 1);
}

// An entry of the library, found by its id.
TEST_F(FromOption, LibraryEntry) {
    const std::string path = Path("library.sqlite3");
    const Outcome none = Run({"--from", "library:1"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.message, "--from library:1: there is no library at " + path);
    EXPECT_FALSE(std::filesystem::exists(path));

    std::int64_t id = 0;
    {
        LibraryEntry entry;
        entry.recipe = recipe;
        id = Library(path, Library::Access::Write).Record(entry);
    }
    const std::string from = "library:" + std::to_string(id);
    const Outcome found = Run({"--from", from, "--samples", "1"});
    ASSERT_EQ(found.message, "");
    Recipe expected = recipe;
    expected.samples = 1;
    EXPECT_EQ(found.options.recipe, expected);

    for (const char* bad : {"x", "0", "-1", "", "1x", "+1", "99999999999999999999"}) {
        const Outcome outcome = Run({"--from", "library:" + std::string(bad)});
        EXPECT_EQ(outcome.status, 2) << bad;
        EXPECT_EQ(outcome.message, "--from library:" + std::string(bad) + ": not an entry's id: " + bad);
    }
    const Outcome missing = Run({"--from", "library:" + std::to_string(id + 1)});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.message,
              "--from library:" + std::to_string(id + 1) + ": the library has no entry " + std::to_string(id + 1));

    // A row whose seed no writer writes cannot make its picture again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE pictures SET seed = 'no seed'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const Outcome unreadable = Run({"--from", from});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_TRUE(
        unreadable.message.starts_with("--from " + from + ": entry " + std::to_string(id) + " cannot be made again: "))
        << unreadable.message;

    // A library that cannot be read at all fails the run, naming the file.
    Write("library.sqlite3", "not a database, but long enough to have a header");
    const Outcome damaged = Run({"--from", from});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.message, "--from " + from + ": " + path + ": damaged: not an SQLite database");
}

}  // namespace
}  // namespace tessaro::test
