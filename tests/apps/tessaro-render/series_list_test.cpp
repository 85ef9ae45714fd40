// The lines a series prints and keeps: each reads back in a shell as
// exactly the options that draw its picture again, whatever the data
// number holds.
#include "series_list.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "program/command_line.h"
#include "support/test_name.h"

extern char** environ;

namespace tessaro::test {
namespace {

// The words bash makes of `line`: it runs `printf '%s\0' <line>`.
std::vector<std::string> SplitByBash(const std::string& line) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {"(no pipe)"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string script = "printf '%s\\0' " + line;
    char bash[] = "bash", dashC[] = "-c";
    char* argv[] = {bash, dashC, script.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "bash", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    if (spawned != 0) return {"(bash did not start)"};
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> words;
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(out.substr(start, end - start));
    return words;
}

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
    EXPECT_EQ(SplitByBash(options), words);
    EXPECT_EQ(words, (std::vector<std::string>{"--data", GetParam().dataNumber}));
}

TEST_P(HostileDataNumber, SeriesRecordReadsBackAsEveryOption) {
    Recipe recipe;
    recipe.dataNumber = GetParam().dataNumber;
    recipe.seed = 0x8B41D0955B401714ull;
    const auto [file, options] = Columns(SeriesRecordLine("ser/Tessaro123456.BMP", recipe));
    EXPECT_EQ(file, "ser/Tessaro123456.BMP");
    EXPECT_EQ(SplitByBash(options), RecipeArguments(recipe));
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
