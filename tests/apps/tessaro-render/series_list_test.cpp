// The lines a series prints and keeps: each reads back in a shell as
// exactly the options that draw its picture again, whatever the data
// number holds.
#include "series_list.h"

#include <gtest/gtest.h>

#include "program/command_line.h"
#include "support/shell_words.h"
#include "support/test_name.h"

namespace tessaro::test {
namespace {

// The file and the options of a line, which must be one line with one tab.
std::pair<std::string, std::string> Columns(const std::string& line) {
    EXPECT_TRUE(line.ends_with('\n')) << line;
    const std::string body = line.substr(0, line.size() - 1);
    EXPECT_EQ(body.find('\n'), std::string::npos) << line;
    const std::size_t tab = body.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(body.find('\t', tab + 1), std::string::npos) << line;
    for (char c : body) EXPECT_FALSE(c != '\t' && static_cast<unsigned char>(c) < 0x20) << line;
    return {body.substr(0, tab), body.substr(tab + 1)};
}

struct HostileCase {
    std::string name;
    std::string dataNumber;
};

class HostileDataNumber : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileDataNumber, ListLineReadsBackAsTheOption) {
    const std::vector<std::string> words = RedrawWords(GetParam().dataNumber, std::nullopt);
    const auto [file, options] = Columns(SeriesListLine("ser/Tessaro123456.BMP", words));
    EXPECT_EQ(file, "ser/Tessaro123456.BMP");
    EXPECT_EQ(ShellWordsOf(options), words);
    EXPECT_EQ(words, (std::vector<std::string>{"--data", GetParam().dataNumber}));
}

TEST_P(HostileDataNumber, SeriesRecordReadsBackAsEveryOption) {
    Recipe recipe;
    recipe.dataNumber = GetParam().dataNumber;
    recipe.seed = 0x8B41D0955B401714ull;
    const auto [file, options] = Columns(SeriesRecordLine("ser/Tessaro123456.BMP", recipe));
    EXPECT_EQ(file, "ser/Tessaro123456.BMP");
    EXPECT_EQ(ShellWordsOf(options), RecipeArguments(recipe));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, HostileDataNumber,
    testing::Values(HostileCase{"CommandSubstitution", "$(touch x)"}, HostileCase{"Backquotes", "`touch x`"},
                    HostileCase{"Quotes", "it's \"4711\""}, HostileCase{"Spaces", "  47 11 "},
                    HostileCase{"Newline", "4711\ntouch x"}, HostileCase{"Tab", "47\t11"},
                    HostileCase{"Escape", "\x1b]0;title\x07\x1b[31m4711"}, HostileCase{"InvalidUtf8", "47\xff\xfe"},
                    HostileCase{"C1Control",
                                "47\xc2\x9b"
                                "31m"},
                    HostileCase{"Japanese", "四七一一"}, HostileCase{"Backslashes", "4\\7\\'11"},
                    HostileCase{"Globs", "*?[a]~"}, HostileCase{"Empty", ""}, HostileCase{"Dash", "-"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Picture 1 from the data number (or --seed), the later ones and the last
// from the seeds of the clock.
TEST(SeriesListing, EachPictureWithTheOptionThatDrawsItAgain) {
    Recipe recipe;
    recipe.dataNumber = "47 11";
    RecordingFiles files;
    files.saved = {"ser/Tessaro120000.BMP", "ser/Tessaro120001.BMP"};
    files.seeds = {0, 0x1234};
    EXPECT_EQ(SeriesListing(recipe, files, "last.png", 0x5678u),
              "ser/Tessaro120000.BMP\t--data '47 11'\n"
              "ser/Tessaro120001.BMP\t--seed 0x0000000000001234\n"
              "last.png\t--seed 0x0000000000005678\n");
    recipe.seed = 0xABCu;
    EXPECT_EQ(SeriesListing(recipe, RecordingFiles(), "standard output", std::nullopt),
              "standard output\t--seed 0x0000000000000ABC\n");
    // A file name is shown, never obeyed, by a terminal.
    EXPECT_EQ(SeriesListLine("e\x1b"
                             "c\tx.bmp",
                             RedrawWords("1", std::nullopt)),
              "e\\x1Bc\\x09x.bmp\t--data 1\n");
}

}  // namespace
}  // namespace tessaro::test
