// --library-list and --from library:ID, run through the built renderer
// against a library in a fresh data folder.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "program/library.h"
#include "support/save_fixture.h"

namespace tessaro::test {

class LibraryOptionsTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        SaveTest::TearDown();
    }

    // The renderer's standard output and its exit status.
    std::pair<std::string, int> Run(const std::string& arguments) {
        const std::string command = "cd '" + folder_.string() + "' && '" TESSARO_RENDER_PATH "' " + arguments;
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        const int status = ::pclose(pipe);
        return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    static LibraryEntry Entry(const std::string& data, std::optional<std::uint64_t> seed, bool favourite) {
        LibraryEntry entry;
        entry.dataNumber = data;
        const Settings settings;
        for (int list = 0; list < ListCount; ++list) entry.lists[static_cast<std::size_t>(list)] = settings.Text(list);
        entry.lists[List::Quality] = settings.lists[List::Quality].Items().at(2);
        entry.switches = {true, false, true};
        entry.window = {48, 27};
        entry.seed = seed;
        entry.favourite = favourite;
        entry.madeAt = 1'700'000'000'000;
        return entry;
    }
};

TEST_F(LibraryOptionsTest, ListsEntriesAndMakesThemAgain) {
    // No library yet: nothing listed, and none made.
    EXPECT_EQ(Run("--library-list"), (std::pair<std::string, int>{"", 0}));
    EXPECT_FALSE(std::filesystem::exists(Path("data/tessaro")));
    EXPECT_EQ(Run("-q --from library:1 -o x.png 2>/dev/null").second, 2);

    std::int64_t plain = 0, seeded = 0;
    {
        Library library(DefaultLibraryPath());
        plain = library.Record(Entry("4711", std::nullopt, false));
        seeded = library.Record(Entry("4711", 0x1234u, true));
    }
    const auto [list, status] = Run("--library-list");
    EXPECT_EQ(status, 0);
    const std::string date = EntryDate(1'700'000'000'000);
    const std::string seededLine = std::to_string(seeded) + "\t" + date + "\t0x0000000000001234\t*\t" +
                                   EntryCommandLine(Entry("4711", 0x1234u, true)) + "\n";
    const std::string plainLine =
        std::to_string(plain) + "\t" + date + "\t4711\t\t" + EntryCommandLine(Entry("4711", std::nullopt, false)) + "\n";
    EXPECT_EQ(list, seededLine + plainLine);
    EXPECT_EQ(Run("--library-list --favourites").first, seededLine);

    // The entry again, byte for byte what its command line draws.
    for (std::int64_t id : {plain, seeded}) {
        const std::string name = "entry" + std::to_string(id);
        ASSERT_EQ(Run("-q --from library:" + std::to_string(id) + " -o " + name + "-from.png").second, 0);
        const std::string line = EntryCommandLine(*Library(DefaultLibraryPath()).Find(id));
        ASSERT_EQ(Run("-q" + line.substr(line.find(' ')) + " -o " + name + "-line.png").second, 0);
        EXPECT_EQ(Contents(Path(name + "-from.png")), Contents(Path(name + "-line.png")));
    }
    EXPECT_NE(Contents(Path("entry1-from.png")), Contents(Path("entry2-from.png")));
    EXPECT_EQ(Run("-q --from library:99 -o x.png 2>/dev/null").second, 2);
    EXPECT_EQ(Run("-q --from library:x -o x.png 2>/dev/null").second, 2);
}

}  // namespace tessaro::test
