/*
 * Checks the renderer's command-line parser and the helpers built on what it returns. ParseOptions
 * turns an argument vector into ParsedOptions: an empty error string means success, and otherwise
 * the error holds one line naming the first faulty option and what it accepts. The parsed Options
 * carry a Recipe, which describes the picture, plus settings for the run itself. Table-driven
 * suites feed argument vectors through Parse and compare a selected list item, a picture format, a
 * window size or the exact error text. Further tests cover file naming, batch sharding, usage and
 * manual-page text, PNG text entries, and whether RecipeArguments parses back into the same
 * recipe.
 */
#include "options.h"

#include <gtest/gtest.h>

#include "option_table.h"
#include "program/command_line.h"
#include "program/picture_setup.h"
#include "render/component_picture.h"
#include "support/test_name.h"
#include "version.h"

namespace tessaro::test {
namespace {

// Takes the vector by value so a brace list of string literals can be passed straight in, then
// forwards it to ParseOptions unchanged.
ParsedOptions Parse(std::vector<std::string> args) { return ParseOptions(args); }

// Appends each argument followed by one space, so {"-q", "-j"} becomes "-q -j " with a trailing
// space. The result labels gtest parameters in PrintTo, failure messages, and the text handed to
// CaseName for case names.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += arg + " ";
    return text;
}

// With nothing on the command line, parsing must succeed and every field must hold its default.
// The other tests compare against these defaults, for example the 1920x1080 screen and the 640x360
// window.
TEST(Options, NoArgumentsGiveTheWindowsDefaults) {
    const ParsedOptions parsed = Parse({});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    // A fresh recipe but for its window, which the size code's share of the
    // screen settles: size code 95 takes a third of it.
    Recipe fresh;
    // Worked through: 1920 / 3 = 640 and 1080 / 3 = 360, so the default window comes from the
    // default screen, not from a fixed size.
    fresh.window = {640, 360};
    EXPECT_EQ(o.recipe, fresh);
    EXPECT_FALSE(o.dataGiven);
    EXPECT_EQ(o.screen, (PixelSize{1920, 1080}));
    // Zero here means no --threads was given; an explicit --threads 0 is refused further down, so
    // 0 can only appear as this default.
    EXPECT_EQ(o.threads, 0);
    EXPECT_FALSE(o.quiet || o.help || o.version);
    // The second field equals the default size code 95 that the window above was derived from.
    EXPECT_EQ(RenderSettingsOf(o.recipe), (RenderSettings{8, 95, 0}));
}

// One case for the OptionSelects suite: the arguments to parse, the index of the list to inspect,
// and the label that list must then show. PrintTo makes gtest print the joined arguments instead
// of raw bytes.
struct ListCase {
    std::vector<std::string> args;
    int list;
    std::string text;  // the item selected
    friend void PrintTo(const ListCase& c, std::ostream* out) { *out << Joined(c.args); }
};

class OptionSelects : public testing::TestWithParam<ListCase> {};

// The recipe stores a choice for each list as an index. The test therefore turns that index back
// into its displayed label with ItemText and the Japanese texts, which proves the parsed value
// landed on the intended item.
TEST_P(OptionSelects, TheItemWithThatValue) {
    const ParsedOptions parsed = Parse(GetParam().args);
    ASSERT_EQ(parsed.error, "");
    const int list = GetParam().list;
    EXPECT_EQ(ItemText(list, parsed.options.recipe.Choice(list), Texts(Language::Japanese)), GetParam().text);
}

// Covers both spellings, "--opt value" and "--opt=value", and shows that --eye, --spread and
// --color each fill three separate lists from one comma-separated value. The expected labels keep
// the leading spaces shown, so " 32:..." and "  1:..." must match exactly. The last case checks
// that a repeated option overwrites the earlier value.
INSTANTIATE_TEST_SUITE_P(
    Lists, OptionSelects,
    testing::Values(ListCase{{"--quality", "1"}, List::Quality, "  1:超ハイクオリティ"},
                    ListCase{{"--quality=32"}, List::Quality, " 32:ラフレイアウト"},
                    ListCase{{"--size-code", "100"}, List::Size, "100:フルスクリーン"},
                    ListCase{{"--size-code=90"}, List::Size, " 90:画面 1/6"},
                    ListCase{{"--objects", "50"}, List::ObjectCount, "50"},
                    ListCase{{"--zoom", "-4"}, List::Zoom, "-4"},
                    ListCase{{"--zoom=2"}, List::Zoom, "2"},
                    ListCase{{"--eye", "-50,0,1"}, List::EyeX, "-50"},
                    ListCase{{"--eye", "-50,0,1"}, List::EyeY, "0"},
                    ListCase{{"--eye", "-50,0,1"}, List::EyeZ, "1"},
                    ListCase{{"--spread=0,50,7"}, List::SpreadZ, "7"},
                    ListCase{{"--color", "0,9,3"}, List::Red, "0"},
                    ListCase{{"--color", "0,9,3"}, List::Green, "9"},
                    ListCase{{"--sharpness", "0"}, List::Sharpness, "0"},
                    ListCase{{"--mirror", "9"}, List::Mirror, "9"},
                    // A later option wins.
                    ListCase{{"--ambient", "1", "--ambient", "2"}, List::Ambient, "2"}),
    [](const testing::TestParamInfo<ListCase>& info) { return CaseName(info.index, Joined(info.param.args)); });

// Options whose values are stored as given rather than picked from a list. --data is kept as text,
// so "-17x" survives even though it starts with a dash and is not a number.
TEST(Options, ValuesThatAreNotLists) {
    const ParsedOptions parsed =
        Parse({"--data", "-17x", "--window=100x50", "--screen", "1366x768", "--out", "a.png", "--dump-scene=s.json",
               "--threads", "3", "--no-ground", "--no-cubes", "--samples", "4", "--quiet"});
    ASSERT_EQ(parsed.error, "");
    const Options& o = parsed.options;
    EXPECT_TRUE(o.dataGiven);
    EXPECT_EQ(o.recipe.dataNumber, "-17x");
    EXPECT_EQ(o.recipe.window, (PixelSize{100, 50}));
    EXPECT_EQ(o.screen, (PixelSize{1366, 768}));
    // An --out given explicitly comes back from OutputPath unchanged; no default name and no
    // {data} substitution applies.
    EXPECT_EQ(OutputPath(o), "a.png");
    EXPECT_EQ(o.dumpPath, "s.json");
    EXPECT_EQ(o.threads, 3);
    // --no-ground and --no-cubes clear the first and third switch; the middle one stays on because
    // --no-spheres was not given.
    EXPECT_EQ(o.recipe.switches, (ObjectSwitches{false, true, false}));
    EXPECT_EQ(o.recipe.samples, 4);
    EXPECT_TRUE(o.quiet);
}

// Without --window the picture takes the size code's share of the screen,
// whichever of the two options comes first.
TEST(Options, WindowFromTheScreen) {
    // Size code 100 takes the whole 1366x768 screen, even though --screen comes after --size-code.
    // This shows the window is worked out only after every option has been read.
    EXPECT_EQ(Parse({"--size-code", "100", "--screen", "1366x768"}).options.recipe.window, (PixelSize{1366, 768}));
    // Size code 97 halves each side: 1366 / 2 = 683 and 768 / 2 = 384.
    EXPECT_EQ(Parse({"--screen", "1366x768", "--size-code", "97"}).options.recipe.window, (PixelSize{683, 384}));
    // An explicit --window beats the screen-derived size, even when --screen follows it.
    EXPECT_EQ(Parse({"--window", "10x20", "--screen", "1366x768"}).options.recipe.window, (PixelSize{10, 20}));
}

// --explain stores an optional pixel point and --explain-format is kept as text. The second parse
// shows the defaults when --explain is absent: no point, format "text" and no component.
// --component fills the recipe's optional component.
TEST(Options, ExplainAndComponent) {
    const ParsedOptions story = Parse({"--explain=12,0", "--brief", "--explain-format", "json"});
    ASSERT_EQ(story.error, "");
    EXPECT_EQ(story.options.explain, (PixelPoint{12, 0}));
    EXPECT_TRUE(story.options.brief);
    EXPECT_EQ(story.options.explainFormat, "json");
    EXPECT_FALSE(story.options.recipe.component);
    const ParsedOptions term = Parse({"--component", "reflection"});
    ASSERT_EQ(term.error, "");
    EXPECT_FALSE(term.options.explain);
    EXPECT_EQ(term.options.explainFormat, "text");
    EXPECT_EQ(term.options.recipe.component, Component::Reflection);
}

// The default name is "tessaro-" plus the data number plus the extension of the chosen format, so
// --format png changes only the extension.
TEST(Options, DefaultOutputIsNamedAfterTheDataNumberInItsFormat) {
    EXPECT_EQ(OutputPath(Parse({"--data", "4711"}).options), "tessaro-4711.bmp");
    EXPECT_EQ(OutputPath(Parse({"--data", "4711", "--format", "png"}).options), "tessaro-4711.png");
    // A scene from a seed is another picture than the data number's.
    EXPECT_EQ(OutputPath(Parse({"--seed", "abc"}).options), "tessaro-0x0000000000000ABC.bmp");
    // With both a data number and a seed, the name carries both, the data number first. The input
    // prefix "0X" is accepted here, and the output prefix is written as "0x".
    EXPECT_EQ(OutputPath(Parse({"--data", "5", "--seed", "0XFFFFFFFFFFFFFFFF"}).options),
              "tessaro-5-0xFFFFFFFFFFFFFFFF.bmp");
}

// Every {data} in --out is replaced by the data number, in the folder part as well as the file
// part. The .png ending also sets the format.
TEST(Options, DataTemplateInTheOutputNames) {
    const Options o = Parse({"--data", "4711", "-o", "pics/{data}/t-{data}.png"}).options;
    EXPECT_EQ(OutputPath(o), "pics/4711/t-4711.png");
    EXPECT_EQ(o.format, PictureFormat::Png);
    // A typed number cannot lead the name out of its folder.
    EXPECT_EQ(OutputPath(Parse({"--data", "../x", "-o", "p/{data}.bmp"}).options), "p/__x.bmp");
    // WithDataNumber does the same substitution on any template, such as a report name.
    EXPECT_EQ(WithDataNumber("r-{data}.txt", o), "r-4711.txt");
    // An unclosed "{data" is not a placeholder and stays as literal text.
    EXPECT_EQ(WithDataNumber("{data", o), "{data");
}

// --data-range after --data switches the run to a batch: dataGiven turns false and the range and
// shard are stored. The two numbers of --shard are the shard's index and the shard count.
TEST(Options, BatchAndItsShard) {
    const ParsedOptions parsed =
        Parse({"--data", "9", "--data-range", "-2..10", "--shard", "2/3", "-o", "t-{data}.png"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.dataGiven);
    EXPECT_EQ(parsed.options.dataRange, (DataRange{-2, 10}));
    EXPECT_EQ(parsed.options.shard, (Shard{2, 3}));
    // And the other way round: the later --data draws one picture.
    const ParsedOptions one = Parse({"--data-range", "1..3", "--data", "9"});
    EXPECT_TRUE(one.options.dataGiven);
    EXPECT_FALSE(one.options.dataRange.has_value());

    // The widest batch in its narrowest shard.
    const DataRange widest{-999'999'999'999'999, 999'999'999'999'999};
    EXPECT_EQ(ShardSize(widest, {999'999, 1'000'000}), 1'999'999'999);
    EXPECT_EQ(ShardNumber(widest, {999'999, 1'000'000}, 0), -999'999'999'000'000);
    EXPECT_EQ(ShardNumber(widest, {999'999, 1'000'000}, 1'999'999'998), 999'999'999'000'000);
}

// One sharding case: a range, a shard, and the numbers that shard must produce, in order. PrintTo
// shows it as "first..last shard index/count".
struct ShardCase {
    DataRange range;
    Shard shard;
    std::vector<std::int64_t> numbers;
    friend void PrintTo(const ShardCase& c, std::ostream* out) {
        *out << c.range.first << ".." << c.range.last << " shard " << c.shard.index << '/' << c.shard.count;
    }
};

class ShardOf : public testing::TestWithParam<ShardCase> {};

// Collects ShardNumber for every k below ShardSize, so the pair must agree both on how many
// numbers there are and on which they are.
TEST_P(ShardOf, TakesEveryNthFromTheIth) {
    const ShardCase& c = GetParam();
    std::vector<std::int64_t> numbers;
    for (std::int64_t k = 0; k < ShardSize(c.range, c.shard); ++k) numbers.push_back(ShardNumber(c.range, c.shard, k));
    EXPECT_EQ(numbers, c.numbers);
}

// Shard i of n takes every n-th number starting at position i. For example, -3..3 with shard 1/3
// takes positions 1 and 4, which are -2 and 1. A shard index at or past the range's length yields
// nothing, as with 5/6 over 1..5; 4/6 still reaches the fifth number, 5.
INSTANTIATE_TEST_SUITE_P(
    Shards, ShardOf,
    testing::Values(ShardCase{{1, 5}, {0, 1}, {1, 2, 3, 4, 5}}, ShardCase{{1, 5}, {0, 2}, {1, 3, 5}},
                    ShardCase{{1, 5}, {1, 2}, {2, 4}}, ShardCase{{1, 5}, {4, 5}, {5}}, ShardCase{{1, 5}, {4, 6}, {5}},
                    ShardCase{{1, 5}, {5, 6}, {}}, ShardCase{{7, 7}, {0, 3}, {7}},
                    ShardCase{{-3, 3}, {1, 3}, {-2, 1}}),
    [](const testing::TestParamInfo<ShardCase>& info) { return "r" + std::to_string(info.index); });

// All four spellings must give the same options. A short option can carry its value attached
// ("-oa.png"). Flags can be clustered, and a value-taking letter inside a cluster takes the rest
// of the cluster ("-qj3") or else the next argument ("-qj", "3"). A trailing "--" ends the options
// harmlessly. The format follows from the .png name in every spelling.
TEST(Options, ShortFormsAndTheEndOfOptions) {
    const std::vector<std::vector<std::string>> spellings = {
        {"-o", "a.png", "-q", "-j", "3"},
        {"-oa.png", "-qj3"},
        {"-qj", "3", "-o", "a.png", "--"},
        {"--out=a.png", "--quiet", "--threads=3"},
    };
    for (const auto& args : spellings) {
        const ParsedOptions parsed = Parse(args);
        ASSERT_EQ(parsed.error, "") << Joined(args);
        EXPECT_EQ(parsed.options.outPath, "a.png") << Joined(args);
        EXPECT_EQ(parsed.options.format, PictureFormat::Png) << Joined(args);
        EXPECT_TRUE(parsed.options.quiet) << Joined(args);
        EXPECT_EQ(parsed.options.threads, 3) << Joined(args);
    }
    // The short flags -h and -V set help and version. The following --bogus raises no complaint,
    // because version ends the parsing (see HelpAndVersionEndTheParsing).
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"-qV", "--bogus"}).options.version);
    // A value that starts with a dash is still a value.
    EXPECT_EQ(Parse({"--data", "-5"}).options.recipe.dataNumber, "-5");
    EXPECT_EQ(Parse({"-o", "-"}).options.outPath, "-");
}

// One format case: arguments and the picture format they must select. An empty argument list
// checks the default.
struct FormatCase {
    std::vector<std::string> args;
    PictureFormat format;
    friend void PrintTo(const FormatCase& c, std::ostream* out) { *out << Joined(c.args); }
};

class PictureFormatOf : public testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormatOf, NameOrFormatOption) {
    const ParsedOptions parsed = Parse(GetParam().args);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.format, GetParam().format);
}

// The format comes from the --out ending, case-insensitively (".PNG"), and Bmp is used when there
// is no ending. A dot inside a folder name ("dir.v2/a") does not count, a bare ".png" name does
// not count, and "-" (standard output) counts as no ending. --format png decides when the name has
// no ending, in either order with -o.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureFormatOf,
    testing::Values(FormatCase{{}, PictureFormat::Bmp}, FormatCase{{"-o", "a.bmp"}, PictureFormat::Bmp},
                    FormatCase{{"-o", "a.PNG"}, PictureFormat::Png}, FormatCase{{"-o", "dir.v2/a"}, PictureFormat::Bmp},
                    FormatCase{{"-o", ".png"}, PictureFormat::Bmp}, FormatCase{{"-o", "-"}, PictureFormat::Bmp},
                    FormatCase{{"-o", "-", "--format", "png"}, PictureFormat::Png},
                    FormatCase{{"-o", "picture", "--format=png"}, PictureFormat::Png},
                    FormatCase{{"--format", "png", "-o", "a.png"}, PictureFormat::Png}),
    [](const testing::TestParamInfo<FormatCase>& info) { return CaseName(info.index, Joined(info.param.args)); });

// Once --help or --version is seen, nothing after it is checked. Neither the invalid quality 3 nor
// the unknown --bogus produces an error.
TEST(Options, HelpAndVersionEndTheParsing) {
    ParsedOptions help = Parse({"--help", "--quality", "3"});
    EXPECT_EQ(help.error, "");
    EXPECT_TRUE(help.options.help);
    ParsedOptions version = Parse({"--version", "--bogus"});
    EXPECT_EQ(version.error, "");
    EXPECT_TRUE(version.options.version);
}

// One failing command line and the exact one-line error it must produce.
struct BadCase {
    std::vector<std::string> args;
    std::string error;
    friend void PrintTo(const BadCase& c, std::ostream* out) { *out << Joined(c.args); }
};

class BadCommandLine : public testing::TestWithParam<BadCase> {};

// The error text is compared in full, so any change to wording or punctuation in the parser's
// messages has to be made here as well.
TEST_P(BadCommandLine, GivesOneLineNamingTheOptionAndWhatIsAllowed) {
    EXPECT_EQ(Parse(GetParam().args).error, GetParam().error);
}

// Messages follow the pattern "option: value is not offered; allowed: ...", with "missing value"
// or "empty value" when nothing is given. Problems with a single part of a three-part value name
// that part (X, Y, Z or R, G, B). A short option is reported under its long name ("-j" as
// --threads), except that an unknown letter inside a cluster is named alone ("-x"). Only the first
// fault is reported. Values beyond 32 bits must be refused, not wrapped. Combinations that a mode
// ignores, such as --explain with --out or a batch sharing one file name, are refused and the
// conflicting option is named.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadCommandLine,
    testing::Values(
        BadCase{{"--quality", "3"}, "--quality: 3 is not offered; allowed: 1, 2, 4, 8, 16, 32"},
        BadCase{{"--quality=8abc"}, "--quality: 8abc is not offered; allowed: 1, 2, 4, 8, 16, 32"},
        BadCase{{"--quality"}, "--quality: missing value; allowed: 1, 2, 4, 8, 16, 32"},
        BadCase{{"--size-code", "98"}, "--size-code: 98 is not offered; allowed: 100, 99, 97, 95, 93, 90"},
        BadCase{{"--objects", "1"}, "--objects: 1 is not offered; allowed: 2 to 50"},
        BadCase{{"--objects", "2.5"}, "--objects: 2.5 is not offered; allowed: 2 to 50"},
        BadCase{{"--zoom", "3"}, "--zoom: 3 is not offered; allowed: 2, 1, 0, -1, -2, -3, -4"},
        BadCase{{"--sharpness", ""}, "--sharpness: empty value; allowed: 0 to 9"},
        BadCase{{"--spread", "1,51,3"}, "--spread: Y 51 is not offered; allowed: 0 to 50 each"},
        BadCase{{"--spread", "1,2"}, "--spread: 1,2 is not three values X,Y,Z; allowed: 0 to 50 each"},
        BadCase{{"--color", "1,2,3,4"}, "--color: 1,2,3,4 is not three values R,G,B; allowed: 0 to 9 each"},
        BadCase{{"--color", "1,,2"}, "--color: G is missing; allowed: 0 to 9 each"},
        // The distance list offers 1 where the others offer 0.
        BadCase{{"--eye", "0,0,0"},
                "--eye: Z 0 is not offered; allowed: X, Y: -50 to 50 in steps of 5; "
                "Z: -50 to -5 in steps of 5, 1, 5 to 50 in steps of 5"},
        BadCase{{"--eye", "1,0,1"},
                "--eye: X 1 is not offered; allowed: X, Y: -50 to 50 in steps of 5; "
                "Z: -50 to -5 in steps of 5, 1, 5 to 50 in steps of 5"},
        BadCase{{"--screen", "0x1080"}, "--screen: 0x1080 is not offered; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        BadCase{{"--window", "32768x10"}, "--window: 32768x10 is not offered; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        BadCase{{"--window", "-64x36"}, "--window: -64x36 is not offered; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        BadCase{{"--window"}, "--window: missing value; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        // A sixth of a 2 x 2 screen rounds to no pixel at all.
        BadCase{{"--screen", "2x2", "--size-code", "90"},
                "--screen: 2x2 is too small for size code 90 (the window would be 0x0)"},
        BadCase{{"--threads", "0"}, "--threads: 0 is not offered; allowed: 1 to 1024"},
        BadCase{{"--threads", "1025"}, "--threads: 1025 is not offered; allowed: 1 to 1024"},
        BadCase{{"--threads", "-2"}, "--threads: -2 is not offered; allowed: 1 to 1024"},
        BadCase{{"--out="}, "--out: empty file name; allowed: a file name, or - for standard output"},
        BadCase{{"--dump-scene"}, "--dump-scene: missing value; allowed: a file name"},
        BadCase{{"--data"}, "--data: missing value; allowed: a data number such as 4711"},
        BadCase{{"--qualty", "8"}, "--qualty: unknown option; see --help"},
        BadCase{{"-x"}, "-x: unknown option; see --help"},
        BadCase{{"-qx"}, "-x: unknown option; see --help"},
        BadCase{{"-j"}, "--threads: missing value; allowed: 1 to 1024"},
        BadCase{{"-j0"}, "--threads: 0 is not offered; allowed: 1 to 1024"},
        BadCase{{"-"}, "-: unexpected argument; see --help"},
        BadCase{{"picture.bmp"}, "picture.bmp: unexpected argument; see --help"},
        BadCase{{"--", "--quiet"}, "--quiet: unexpected argument; see --help"},
        BadCase{{"--out", "x.jpg"},
                "--out: x.jpg is not a picture name; allowed: names ending in .bmp or .png, or --format bmp or png"},
        BadCase{{"--format", "jpg"}, "--format: jpg is not offered; allowed: bmp, png"},
        BadCase{{"--format", "PNG"}, "--format: PNG is not offered; allowed: bmp, png"},
        BadCase{{"--format", "png", "-o", "x.bmp"}, "--format: png does not match --out x.bmp"},
        BadCase{{"--quiet=yes"}, "--quiet: takes no value"},
        // The first fault is the one reported.
        BadCase{{"--zoom", "9", "--quality", "3"}, "--zoom: 9 is not offered; allowed: 2, 1, 0, -1, -2, -3, -4"},
        BadCase{{"--data-range", "5..1"},
                "--data-range: 5..1 is not offered; allowed: FIRST..LAST, whole numbers of up to 15 digits, "
                "FIRST <= LAST"},
        BadCase{{"--data-range", "1-5"},
                "--data-range: 1-5 is not offered; allowed: FIRST..LAST, whole numbers of up to 15 digits, "
                "FIRST <= LAST"},
        BadCase{{"--data-range", "1..1000000000000000"},
                "--data-range: 1..1000000000000000 is not offered; allowed: FIRST..LAST, whole numbers of up to 15 "
                "digits, FIRST <= LAST"},
        BadCase{{"--data-range", "1.5..3"},
                "--data-range: 1.5..3 is not offered; allowed: FIRST..LAST, whole numbers of up to 15 digits, "
                "FIRST <= LAST"},
        BadCase{{"--data-range", "1..4", "--shard", "4/4"},
                "--shard: 4/4 is not offered; allowed: I/N, 0 <= I < N <= 1000000"},
        BadCase{{"--data-range", "1..4", "--shard", "0/0"},
                "--shard: 0/0 is not offered; allowed: I/N, 0 <= I < N <= 1000000"},
        BadCase{{"--shard", "1/2"}, "--shard: takes a share of a batch; give --data-range too"},
        // A later --data ends the batch, and its shard with it.
        BadCase{{"--data-range", "1..4", "--shard", "1/2", "--data", "7"},
                "--shard: takes a share of a batch; give --data-range too"},
        BadCase{{"--data-range", "1..4", "--seed", "1"},
                "--seed: draws one scene, which --data-range would repeat; leave one of them out"},
        BadCase{{"--data-range", "1..4", "--series", "dir"},
                "--series: does not go with --data-range; leave one of them out"},
        BadCase{{"--data-range", "1..4", "-o", "x.png"},
                "--out: x.png would be the same file for every picture of the batch; put {data} in its name, "
                "e.g. pics/tessaro-{data}.png"},
        BadCase{{"--data-range", "1..4", "-o", "-"},
                "--out: - would be the same file for every picture of the batch; put {data} in its name, "
                "e.g. pics/tessaro-{data}.png"},
        BadCase{{"--data-range", "1..4", "--report", "r.txt"},
                "--report: r.txt would be the same file for every picture of the batch; put {data} in its name, "
                "e.g. pics/tessaro-{data}.png"},
        BadCase{{"--seed", "0x"},
                "--seed: 0x is not offered; allowed: up to 16 hexadecimal digits, such as 0x3A9F00C2D4E5B617"},
        BadCase{{"--seed", "12345678901234567"},
                "--seed: 12345678901234567 is not offered; allowed: up to 16 hexadecimal digits, such as "
                "0x3A9F00C2D4E5B617"},
        BadCase{{"--seed", "-1"},
                "--seed: -1 is not offered; allowed: up to 16 hexadecimal digits, such as 0x3A9F00C2D4E5B617"},
        BadCase{{"--from="}, "--from: empty file name; allowed: a file name"},
        BadCase{{"--samples", "0"}, "--samples: 0 is not offered; allowed: 1 to 8"},
        BadCase{{"--samples", "9"}, "--samples: 9 is not offered; allowed: 1 to 8"},
        BadCase{{"--samples", "2x2"}, "--samples: 2x2 is not offered; allowed: 1 to 8"},
        BadCase{{"--explain", "3"}, "--explain: 3 is not offered; allowed: X,Y, whole numbers from 0, inside the picture"},
        BadCase{{"--explain", "-1,2"},
                "--explain: -1,2 is not offered; allowed: X,Y, whole numbers from 0, inside the picture"},
        BadCase{{"--explain", "1,2,3"},
                "--explain: 1,2,3 is not offered; allowed: X,Y, whole numbers from 0, inside the picture"},
        BadCase{{"--explain-format", "xml"}, "--explain-format: xml is not offered; allowed: text, json"},
        BadCase{{"--component", "light"},
                "--component: light is not offered; allowed: ambient, diffuse, highlight, shadow, reflection, "
                "normal, depth, object"},
        BadCase{{"--brief"}, "--brief: shortens the story of --explain; give --explain too"},
        BadCase{{"--explain", "1,1", "--data-range", "1..2", "-o", "{data}.png"},
                "--explain: tells of one picture's pixel; leave out --data-range"},
        BadCase{{"--explain", "1,1", "--component", "depth"}, "--explain: prints no picture; leave out --component"},
        BadCase{{"--component", "depth", "--report", "r.txt"},
                "--component: draws no run to report on; leave out --report"},
        // A given number that leaves {data} empty names no file; a picked one always does.
        BadCase{{"--seed", "0x1", "-o", "{data}"},
                "--out: {data} names no file with the data number \"\"; give --data a number"},
        BadCase{{"--data", "", "--out={data}"},
                "--out: {data} names no file with the data number \"\"; give --data a number"},
        // 2^32 + 1 read into 32 bits would be 1.
        BadCase{{"--window", "4294967297x1"},
                "--window: 4294967297x1 is not offered; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        BadCase{{"--screen", "1x4294967297"},
                "--screen: 1x4294967297 is not offered; allowed: WIDTHxHEIGHT, each 1 to 32767"},
        BadCase{{"--samples", "4294967297"}, "--samples: 4294967297 is not offered; allowed: 1 to 8"},
        BadCase{{"-j4294967297"}, "--threads: 4294967297 is not offered; allowed: 1 to 1024"},
        BadCase{{"--explain", "4294967297,0"},
                "--explain: 4294967297,0 is not offered; allowed: X,Y, whole numbers from 0, inside the picture"},
        BadCase{{"--data-range", "1..2", "--shard", "4294967297/4294967298"},
                "--shard: 4294967297/4294967298 is not offered; allowed: I/N, 0 <= I < N <= 1000000"},
        BadCase{{"--quality", "4294967304"}, "--quality: 4294967304 is not offered; allowed: 1, 2, 4, 8, 16, 32"},
        // What a mode would pass over is refused, naming the option.
        BadCase{{"--explain", "1,1", "-o", "x.bmp"},
                "--explain: prints the story and writes no file; leave out --out"},
        BadCase{{"--explain", "1,1", "--format", "png"},
                "--explain: prints the story and writes no file; leave out --format"},
        BadCase{{"--explain", "1,1", "--dump-scene", "d.json"},
                "--explain: prints the story and writes no file; leave out --dump-scene"},
        BadCase{{"--explain", "1,1", "--report", "r.txt"},
                "--explain: prints the story and writes no file; leave out --report"},
        BadCase{{"-j2", "--explain", "1,1"}, "--explain: traces one pixel on one thread; leave out --threads"},
        BadCase{{"--explain", "1,1", "--series", "dir"}, "--explain: tells of one picture's pixel; leave out --series"},
        BadCase{{"--explain-format", "json"},
                "--explain-format: says how --explain prints the story; give --explain too"},
        BadCase{{"--explain-format", "text", "--brief"}, "--brief: shortens the story of --explain; give --explain too"},
        BadCase{{"--component", "depth", "--samples", "2"},
                "--component: draws each traced pixel's term from one trace; leave out --samples"},
        BadCase{{"--component", "depth", "--series", "dir"},
                "--component: draws one picture's term; leave out --series"},
        BadCase{{"--component", "depth", "--data-range", "1..2", "-o", "{data}.png"},
                "--component: draws one picture's term; leave out --data-range"},
        BadCase{{"--library-list", "--data", "1"},
                "--library-list: prints the library and draws no picture; leave out --data"},
        BadCase{{"--eye", "0,0,1", "--library-list"},
                "--library-list: prints the library and draws no picture; leave out --eye"},
        BadCase{{"--library-list", "--favourites", "--window", "8x8"},
                "--library-list: prints the library and draws no picture; leave out --window"},
        BadCase{{"--library-list", "--from", "a.png"},
                "--library-list: prints the library and draws no picture; leave out --from"},
        BadCase{{"-o", "x.png", "--library-list"},
                "--library-list: prints the library and draws no picture; leave out --out"},
        BadCase{{"--library-list", "--no-cubes"},
                "--library-list: prints the library and draws no picture; leave out --no-cubes"},
        BadCase{{"--library-list", "-j", "2"},
                "--library-list: prints the library and draws no picture; leave out --threads"},
        BadCase{{"--library-list", "--progress=always"},
                "--library-list: prints the library and draws no picture; leave out --progress"},
        BadCase{{"--explain", "1,1", "--progress", "never"},
                "--explain: traces one pixel and shows no progress; leave out --progress"},
        BadCase{{"--progress", "Always"}, "--progress: Always is not offered; allowed: auto, always, never"},
        BadCase{{"--progress="}, "--progress: empty value; allowed: auto, always, never"},
        BadCase{{"--json"}, "--json: prints the listing of --library-list as JSON; give --library-list too"},
        BadCase{{"--favourites"}, "--favourites: lists only the favourites of --library-list; give --library-list too"}),
    [](const testing::TestParamInfo<BadCase>& info) { return CaseName(info.index, Joined(info.param.args)); });

// One --window value and the size it must give; nullopt means the value must be refused.
struct SizeCase {
    std::string text;
    std::optional<PixelSize> size;
    friend void PrintTo(const SizeCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }
};

class WindowOption : public testing::TestWithParam<SizeCase> {};

// For a refused value the expected error is rebuilt from the text: an empty string gives "empty
// value", anything else gives "<text> is not offered". Both end with the same allowed range.
TEST_P(WindowOption, ReadsWidthAndHeight) {
    const ParsedOptions parsed = Parse({"--window", GetParam().text});
    if (GetParam().size) EXPECT_EQ(parsed.options.recipe.window, *GetParam().size);
    else EXPECT_EQ(parsed.error, "--window: " + (GetParam().text.empty() ? "empty value" : GetParam().text +
                                 " is not offered") + "; allowed: WIDTHxHEIGHT, each 1 to 32767");
}

// Accepted: sizes from 1x1 to 32767x32767, and leading zeros ("007x08" reads as 7x8). Refused: a
// missing side, zero, a plus sign, a space, an upper-case X, a third part, anything above 32767,
// and values too large to fit in 32 or 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowOption,
    testing::Values(SizeCase{"640x360", PixelSize{640, 360}}, SizeCase{"1x1", PixelSize{1, 1}},
                    SizeCase{"32767x32767", PixelSize{32767, 32767}}, SizeCase{"007x08", PixelSize{7, 8}},
                    SizeCase{"", std::nullopt}, SizeCase{"x", std::nullopt}, SizeCase{"640", std::nullopt},
                    SizeCase{"640x", std::nullopt}, SizeCase{"x360", std::nullopt}, SizeCase{"0x1", std::nullopt},
                    SizeCase{"1x0", std::nullopt}, SizeCase{"+1x5", std::nullopt}, SizeCase{"1 x5", std::nullopt},
                    SizeCase{"640X360", std::nullopt}, SizeCase{"1x2x3", std::nullopt},
                    SizeCase{"32768x1", std::nullopt}, SizeCase{"1x99999999999999999999", std::nullopt},
                    SizeCase{"4294967297x1", std::nullopt}, SizeCase{"1x4294967297", std::nullopt},
                    SizeCase{"4294967296x4294967296", std::nullopt}),
    [](const testing::TestParamInfo<SizeCase>& info) { return CaseName(info.index, info.param.text); });

// Each option must appear in the usage text together with the placeholder for its value, for
// example "--eye X,Y,Z", so the help stays in step with the options the parser accepts.
TEST(Options, UsageNamesEveryOptionWithItsValuesAndDefault) {
    const std::string usage = UsageText();
    for (const char* option : {"--data TEXT", "--quality N", "--size-code N", "--screen WxH", "--window WxH",
                               "--objects N", "--spread X,Y,Z", "--eye X,Y,Z", "--zoom N", "--color R,G,B",
                               "--ambient N", "--diffuse N", "--mirror N", "--highlight N", "--sharpness N",
                               "--no-ground", "--no-spheres", "--no-cubes", "--out FILE", "--dump-scene FILE",
                               "--threads N", "--from FILE", "--library-list", "--favourites", "--explain X,Y",
                               "--brief", "--explain-format text|json", "--component TERM", "--quiet", "--help",
                               "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The "\n" requires the list of allowed values or the default to be the last thing on its
    // line.
    EXPECT_NE(usage.find("allowed: 1, 2, 4, 8, 16, 32\n"), std::string::npos);
    EXPECT_NE(usage.find("default: 20,40,20\n"), std::string::npos);
    // This default matches the screen size that a bare command line gives in
    // NoArgumentsGiveTheWindowsDefaults.
    EXPECT_NE(usage.find("default: 1920x1080\n"), std::string::npos);
    // Short forms must be listed together with their long name in "-o, --out FILE" form.
    for (const char* shortForm : {"-o, --out FILE", "-q, --quiet", "-h, --help", "-V, --version", "-j, --threads N"})
        EXPECT_NE(usage.find(shortForm), std::string::npos) << shortForm;
}

// The page is roff source, so hyphens appear escaped as \- and fonts switch with \fB (bold), \fI
// (italic) and \fR (roman). The version passed to ManPage appears in the .TH title line.
TEST(Options, ManPageNamesEveryOptionAndTheExitStatuses) {
    const std::string page = ManPage("9.9");
    EXPECT_TRUE(page.starts_with(".TH TESSARO\\-RENDER 1 \"\" \"tessaro-render 9.9\""));
    for (const char* option : {"\\-\\-data\\fR \\fITEXT", "\\-\\-quality\\fR \\fIN", "\\-\\-eye\\fR \\fIX,Y,Z",
                               "\\-\\-no\\-cubes", "\\fB\\-o\\fR, \\fB\\-\\-out\\fR \\fIFILE",
                               "\\fB\\-j\\fR, \\fB\\-\\-threads", "\\-\\-format\\fR \\fIbmp|png", "\\-\\-version",
                               "\\-\\-explain\\fR \\fIX,Y", "\\-\\-component\\fR \\fITERM", "\\-\\-library\\-list",
                               "\\-\\-favourites", "library:ID"})
        EXPECT_NE(page.find(option), std::string::npos) << option;
    // Besides the options, the page must have sections on output, PNG text and exit statuses,
    // including the "128 + N" status.
    for (const char* section : {".SH OUTPUT", ".SH PNG TEXT", ".SH EXIT STATUS", "128 + N"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}

// The two programs' pages: each names its own options, both the files and
// the variables the programs use, and each the other program.
TEST(Options, ManPagesOfBothProgramsShareFilesAndEnvironment) {
    // Each entry holds a page, the start of its title line, and strings only that page must
    // contain, among them a cross-reference to the other program.
    struct PageCase {
        std::string page;
        std::string title;
        std::vector<std::string> own;
    };
    const PageCase cases[] = {
        {ManPage("9.9"), ".TH TESSARO\\-RENDER 1", {"\\-\\-library\\-list", ".BR tessaro (1)"}},
        {DesktopManPage("9.9"),
         ".TH TESSARO 1 \"\" \"tessaro 9.9\"",
         {"\\fB\\-\\-lang\\fR \\fIja\\fR|\\fIen", "\\fB\\-\\-version", ".I FILE", ".SH EXIT STATUS",
          ".BR tessaro\\-render (1)"}},
    };
    for (const PageCase& c : cases) {
        EXPECT_TRUE(c.page.starts_with(c.title)) << c.title;
        for (const std::string& part : c.own) EXPECT_NE(c.page.find(part), std::string::npos) << c.title << ": " << part;
        // Strings both pages must contain: the shared sections, the environment variables, the
        // library and config paths under the XDG directories, and the Windows variable.
        for (const char* part : {".SH FILES", ".SH ENVIRONMENT", ".SH EXAMPLES", ".SH SEE ALSO", "LC_MESSAGES",
                                 "TESSARO_LANES", "XDG_DATA_HOME/tessaro/library.sqlite3", "XDG_CONFIG_HOME/tessaro/",
                                 "user\\-dirs.dirs", "WinDir"})
            EXPECT_NE(c.page.find(part), std::string::npos) << c.title << ": " << part;
    }
}

// Walks the usage text one line at a time. Each line must end with a newline, otherwise the ASSERT
// stops the test, and each may hold at most 80 characters before that newline. More than 40 lines
// guards against a usage text that is nearly empty.
TEST(Options, UsageFitsEightyColumns) {
    const std::string usage = UsageText();
    std::size_t start = 0, lines = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 40u);
}

// PictureTextsOf yields keyword/text pairs for the recipe, starting with Software and the program
// version. It names every list, switch and the window in a fixed order. The switch names differ
// from the option names: --no-spheres shows as ellipsoids=off, and cubes appear as boxes.
TEST(Options, PictureTextsNameEverySetting) {
    const ParsedOptions parsed = Parse({"--data", "4711", "--quality", "1", "--eye", "-50,0,1", "--no-spheres",
                                        "--window", "64x36"});
    ASSERT_EQ(parsed.error, "");
    Recipe recipe = parsed.options.recipe;
    std::string all;
    for (const PictureText& t : PictureTextsOf(recipe)) all += t.keyword + "=" + t.text + "; ";
    EXPECT_EQ(all, "Software=tessaro-render " + std::string(ProgramVersion()) +
                       "; data=4711; quality=1; size-code=95; objects=15; spread=30,30,30; "
                       "eye=-50,0,1; zoom=0; color=5,5,5; ambient=5; diffuse=6; mirror=3; highlight=5; sharpness=7; "
                       "ground=on; ellipsoids=off; boxes=on; window=64x36; ");
    // The term drawn alone is named, and how to read its colours follows.
    recipe.component = Component::Depth;
    // Pairs passed in come after the component entry, which is why Component must be the
    // second-last pair and Mapping the last.
    const std::vector<PictureText> texts = PictureTextsOf(recipe, {{"Mapping", "grey"}});
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].keyword + "=" + texts[texts.size() - 2].text, "Component=depth");
    EXPECT_EQ(texts.back().keyword, "Mapping");
}

// What each list keyword, switch and setting of a recipe is called as an
// option: a keyword the parser does not know would make every command line
// the library and the series write unreadable.
TEST(Options, EveryKeywordOfTheRecipeIsAnOption) {
    // Every keyword a recipe writes for a list must be found by FindDefinition and defined as a
    // list option; otherwise written command lines could not be read back.
    for (const ListKeyword& keyword : ListKeywords()) {
        const OptionDef* def = FindDefinition(keyword.name);
        ASSERT_NE(def, nullptr) << keyword.name;
        EXPECT_EQ(def->kind, Kind::List) << keyword.name;
    }
    for (const SwitchKeyword& s : SwitchKeywords()) {
        // A switch's off option, such as "--no-cubes", is looked up without its leading "--".
        // SwitchOf must return that very table entry; the addresses are compared, not the
        // contents.
        const OptionDef* def = FindDefinition(s.offOption.substr(2));
        ASSERT_NE(def, nullptr) << s.offOption;
        EXPECT_EQ(&SwitchOf(*def), &s);
    }
    // Every list option in the table must have a keyword; KeywordOf must not throw for any of
    // them.
    for (const OptionDef& def : OptionTable()) {
        if (def.kind != Kind::List) continue;
        EXPECT_NO_THROW(KeywordOf(def)) << def.name;
    }
}

// A named recipe for the round trip; the name becomes the gtest case name and PrintTo prints the
// recipe.
struct RoundTripCase {
    std::string name;
    Recipe recipe;
    friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.recipe; }
};

// Starts from a default Recipe and sets the data number, seed, samples, component, switches and
// window; every list choice keeps its default.
Recipe Made(std::string data, std::optional<std::uint64_t> seed, int samples, std::optional<Component> component,
            ObjectSwitches switches, PixelSize window) {
    Recipe recipe;
    recipe.dataNumber = std::move(data);
    recipe.seed = seed;
    recipe.samples = samples;
    recipe.component = component;
    recipe.switches = switches;
    recipe.window = window;
    return recipe;
}

class RecipeArgumentsParse : public testing::TestWithParam<RoundTripCase> {};

// What the series, the library and --from write as options reads back as the
// very recipe: every list, the data number as typed, the switches, the
// window, the samples, the seed and the term.
TEST_P(RecipeArgumentsParse, ToTheSameRecipe) {
    // RecipeArguments turns the recipe into an argument vector. That vector must parse without
    // error back to an equal recipe, and dataGiven must be true even in the case whose data number
    // is empty.
    const ParsedOptions parsed = Parse(RecipeArguments(GetParam().recipe));
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.recipe, GetParam().recipe);
    EXPECT_TRUE(parsed.options.dataGiven);
}

// Moves every list to its last index (size minus one), so the far end of each list goes through
// the round trip, together with a seed, three samples and a 77x33 window.
Recipe EveryListMoved() {
    Recipe recipe = Made("-7 x", 0xBEEFull, 3, std::nullopt, {false, true, false}, {77, 33});
    for (int list = 0; list < ListCount; ++list)
        recipe.choices[static_cast<std::size_t>(list)] = static_cast<int>(ListValues(list).size()) - 1;
    return recipe;
}

// The data number must come back exactly as typed, even when it looks like an option
// ("--quality=1") or contains spaces, quotes, "$(x)" or a newline. The cases also cover an empty
// number with the largest seed and 8 samples, a component with mixed switches, and windows of 1x1
// and 32767x32767.
INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeArgumentsParse,
    testing::Values(RoundTripCase{"Fresh", Made("4711", std::nullopt, 1, std::nullopt, {}, {640, 360})},
                    RoundTripCase{"EveryListAtItsLastItem", EveryListMoved()},
                    RoundTripCase{"Term", Made("12", std::nullopt, 1, Component::Shadow, {true, false, true}, {8, 4})},
                    RoundTripCase{"SeedWithoutNumber", Made("", 0xFFFFFFFFFFFFFFFFull, 8, std::nullopt, {}, {1, 1})},
                    RoundTripCase{"NumberThatLooksLikeAnOption", Made("--quality=1", std::nullopt, 1, std::nullopt,
                                                                      {}, {32767, 32767})},
                    RoundTripCase{"NumberWithSpacesAndQuotes", Made(" 'a\"b' $(x)\n", std::nullopt, 1, std::nullopt,
                                                                    {}, {5, 5})}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessaro::test
