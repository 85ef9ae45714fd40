// --library-list and --from library:ID: the listing in-process, and the
// built renderer against libraries in a fresh data folder, good ones and
// every kind of file that is no library it can read. The renderer only
// reads: after any run, the folder and every byte in it are as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "library/library.h"
#include "library_commands.h"
#include "scene/conversions.h"
#include "support/save_fixture.h"
#include "support/sqlite_file.h"

namespace tessaro::test {
namespace {

constexpr std::int64_t MadeAt = 1'700'000'000'000;

LibraryEntry Entry(const std::string& data, std::optional<std::uint64_t> seed, bool favourite) {
    LibraryEntry entry;
    entry.recipe.dataNumber = data;
    entry.recipe.choices[List::Quality] = 2;
    entry.recipe.switches = {true, false, true};
    entry.recipe.window = {48, 27};
    entry.recipe.seed = seed;
    entry.favourite = favourite;
    entry.madeAt = MadeAt;
    return entry;
}

// A library of the desktop program's at `path` with `entries`; their ids.
std::vector<std::int64_t> MakeLibrary(const std::string& path, const std::vector<LibraryEntry>& entries) {
    std::vector<std::int64_t> ids;
    Library writer(path, Library::Access::Write);
    for (const LibraryEntry& entry : entries) ids.push_back(writer.Record(entry));
    return ids;
}

// The data folder's libraries, XDG_DATA_HOME pointing at it.
class LibraryTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        ::setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        library = DefaultLibraryPath();
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        SaveTest::TearDown();
    }

    struct Result {
        std::string out, err;
        int status = -1;
        friend bool operator==(const Result&, const Result&) = default;
    };

    // The built renderer run in the test's folder with `arguments` (a shell
    // command line), after `prefix` (such as a setpriv that runs it as
    // another user).
    Result Run(const std::string& arguments, const std::string& prefix = "") const {
        const std::string err = Path("stderr");
        const std::string command = "cd '" + folder_.string() + "' && " + prefix + " '" TESSARO_RENDER_PATH "' " +
                                    arguments + " 2>'" + err + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        Result result;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = Contents(err);
        std::filesystem::remove(err);
        return result;
    }

    std::string library;
};

// The listing's lines, each entry's command line, and the entries made again.
TEST_F(LibraryTest, ListsEntriesAndMakesThemAgain) {
    // No library yet: nothing listed, and none made.
    EXPECT_EQ(Run("--library-list"), (Result{"", "", 0}));
    EXPECT_FALSE(std::filesystem::exists(Path("data/tessaro")));
    const Result none = Run("-q --from library:1 -o x.png");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "tessaro-render: --from library:1: there is no library at " + library + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("data/tessaro")));

    const std::vector<std::int64_t> ids =
        MakeLibrary(library, {Entry("4711", std::nullopt, false), Entry("4711", 0x1234u, true)});
    const std::int64_t plain = ids[0], seeded = ids[1];
    const Result list = Run("--library-list");
    EXPECT_EQ(list.status, 0);
    const std::string date = EntryDate(MadeAt);
    const std::string seededLine = std::to_string(seeded) + "\t" + date + "\t0x0000000000001234\t*\t" +
                                   EntryCommandLine(Entry("4711", 0x1234u, true)) + "\n";
    const std::string plainLine =
        std::to_string(plain) + "\t" + date + "\t4711\t\t" + EntryCommandLine(Entry("4711", std::nullopt, false)) + "\n";
    EXPECT_EQ(list.out, seededLine + plainLine);
    EXPECT_EQ(Run("--library-list --favourites").out, seededLine);

    // The entry again, byte for byte what its command line draws.
    for (std::int64_t id : ids) {
        const std::string name = "entry" + std::to_string(id);
        ASSERT_EQ(Run("-q --from library:" + std::to_string(id) + " -o " + name + "-from.png").status, 0);
        const std::string line = EntryCommandLine(*Library(library, Library::Access::Read).Find(id));
        ASSERT_EQ(Run("-q" + line.substr(line.find(' ')) + " -o " + name + "-line.png").status, 0);
        EXPECT_EQ(Contents(Path(name + "-from.png")), Contents(Path(name + "-line.png")));
    }
    EXPECT_NE(Contents(Path("entry1-from.png")), Contents(Path("entry2-from.png")));
    EXPECT_EQ(Run("-q --from library:99 -o x.png").status, 2);
    EXPECT_EQ(Run("-q --from library:x -o x.png").status, 2);
}

// Page after page through the ids: every entry once, newest first, also
// across the pages' ends.
TEST_F(LibraryTest, ListingPagesThroughEveryEntry) {
    std::vector<LibraryEntry> entries;
    for (int i = 0; i < 7; ++i) entries.push_back(Entry(std::to_string(i), std::nullopt, i % 3 == 0));
    const std::vector<std::int64_t> ids = MakeLibrary(library, entries);
    for (int pageSize : {1, 2, 3, 7, 500})
        for (bool favourites : {false, true}) {
            char* text = nullptr;
            std::size_t size = 0;
            FILE* out = ::open_memstream(&text, &size);
            ASSERT_EQ(ListLibrary(library, {.favouritesOnly = favourites}, out, pageSize), 0);
            std::fclose(out);
            std::string expected;
            for (std::size_t i = ids.size(); i-- > 0;)
                if (!favourites || entries[i].favourite) {
                    LibraryEntry entry = entries[i];
                    entry.id = ids[i];
                    expected += LibraryLine(entry);
                }
            EXPECT_EQ(std::string(text, size), expected) << "page size " << pageSize;
            std::free(text);
        }
}

// An entry whose row no writer writes is listed with the reason, never with
// a command line that would draw another picture.
TEST_F(LibraryTest, EntryThatCannotBeMadeAgainSaysWhy) {
    const std::int64_t id = MakeLibrary(library, {Entry("4711", std::nullopt, false)}).front();
    RunSql(library, "UPDATE pictures SET seed = 'no seed' WHERE id = " + std::to_string(id));
    const std::optional<LibraryEntry> entry = Library(library, Library::Access::Read).Find(id);
    ASSERT_TRUE(entry && !entry->unreadable.empty());
    const Result list = Run("--library-list");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, std::to_string(id) + "\t" + EntryDate(MadeAt) + "\t4711\t\t(cannot be made again: " +
                            entry->unreadable + ")\n");
    const Result from = Run("-q --from library:" + std::to_string(id) + " -o x.png");
    EXPECT_EQ(from.status, 2);
    EXPECT_EQ(from.err, "tessaro-render: --from library:" + std::to_string(id) + ": entry " + std::to_string(id) +
                            " cannot be made again: " + entry->unreadable + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("x.png")));
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// --json: a JSON object a line, entry by entry the fields of the text: the
// id, the date, the seed or else the data number, the favourite's star, and
// the command line or why there is none. The text shows a control character
// as \xNN, the JSON as the character itself.
TEST_F(LibraryTest, JsonListingHoldsTheFieldsOfTheText) {
    const std::vector<std::int64_t> ids = MakeLibrary(
        library,
        {Entry("4711", std::nullopt, false), Entry("47\t\"11", 0x1234u, true), Entry("12", std::nullopt, false)});
    RunSql(library, "UPDATE pictures SET seed = 'no seed' WHERE id = " + std::to_string(ids[2]));
    for (const std::string favourites : {"", " --favourites"}) {
        const Result text = Run("--library-list" + favourites);
        const Result json = Run("--library-list --json" + favourites);
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(json.status, 0);
        ASSERT_EQ(json.err, "");
        const std::vector<std::string> textLines = Split(text.out, '\n');
        const std::vector<std::string> jsonLines = Split(json.out, '\n');
        ASSERT_EQ(jsonLines.size(), textLines.size());
        ASSERT_EQ(jsonLines.size(), favourites.empty() ? 4u : 2u);  // and the empty text after the last line end
        for (std::size_t i = 0; i + 1 < jsonLines.size(); ++i) {
            const std::vector<std::string> fields = Split(textLines[i], '\t');
            ASSERT_EQ(fields.size(), 5u) << textLines[i];
            const nlohmann::json entry = nlohmann::json::parse(jsonLines[i]);
            const bool seeded = entry.contains("seed"), readable = entry.contains("command");
            std::set<std::string> keys;
            for (const auto& [key, value] : entry.items()) keys.insert(key);
            std::set<std::string> expected{"id", "date", "data", "favourite", readable ? "command" : "unreadable"};
            if (seeded) expected.insert("seed");
            EXPECT_EQ(keys, expected) << jsonLines[i];
            EXPECT_EQ(std::to_string(entry.at("id").get<std::int64_t>()), fields[0]);
            EXPECT_EQ(entry.at("date").get<std::string>(), fields[1]);
            EXPECT_EQ(PrintableText(entry.at(seeded ? "seed" : "data").get<std::string>()), fields[2]);
            EXPECT_EQ(entry.at("favourite").get<bool>() ? "*" : "", fields[3]);
            EXPECT_EQ(
                PrintableText(readable ? entry.at("command").get<std::string>()
                                       : "(cannot be made again: " + entry.at("unreadable").get<std::string>() + ")"),
                fields[4]);
        }
    }
    EXPECT_EQ(nlohmann::json::parse(Split(Run("--library-list --json --favourites").out, '\n')[0]).at("data"),
              "47\t\"11");
    EXPECT_EQ(Run("--library-list --json --favourites --quiet").out, Run("--library-list --json --favourites").out);
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and link under `folder`, with its kind, mode and bytes (or
// where the link leads).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        std::string what = std::to_string(status.st_mode) + " ";
        if (entry.is_symlink()) what += "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) what += Bytes(entry.path().string());
        files[std::filesystem::relative(entry.path(), folder).string()] = what;
    }
    return files;
}

struct FileCase {
    std::string name;
    // Makes the library file (and whatever else the case needs) at `path`;
    // the ids of the entries it holds.
    std::function<std::vector<std::int64_t>(const std::string& path)> make;
    int status;          // of --library-list and of --from library:ID
    std::string reason;  // after the path; empty: the library reads
    bool asAnotherUser = false;  // run as a user who cannot write the folder
    friend void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }
};

class LibraryFile : public LibraryTest, public testing::WithParamInterface<FileCase> {};

// Every folder on the way open to other users to read and enter.
void OpenToOthers(const std::string& folder) {
    using std::filesystem::perms;
    std::filesystem::permissions(folder, perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
}

TEST_P(LibraryFile, IsReadOrRefusedAndLeftAsItWas) {
    const FileCase& c = GetParam();
    std::filesystem::create_directories(Path("data/tessaro"));
    std::filesystem::create_directories(Path("out"));
    std::filesystem::permissions(Path("out"), std::filesystem::perms::all);
    const std::vector<std::int64_t> ids = c.make(library);
    std::string prefix;
    // The folder is writable again however the test ends, so that it can be removed.
    struct Reopen {
        std::string folder;
        ~Reopen() { std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add); }
    } reopen{Path("data/tessaro")};
    if (c.asAnotherUser) {
        for (const std::string& folder : {folder_.string(), Path("data"), Path("data/tessaro")}) OpenToOthers(folder);
        if (::geteuid() == 0) {
            // Root may write anywhere: the renderer runs as another user.
            if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
            prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        } else {
            std::filesystem::permissions(Path("data/tessaro"), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
    }
    const std::map<std::string, std::string> before = Snapshot(Path("data"));
    const std::string id = std::to_string(ids.empty() ? 1 : ids.back());

    const Result list = Run("--library-list", prefix);
    const Result from = Run("-q --from library:" + id + " -o out/x.png", prefix);
    EXPECT_EQ(Snapshot(Path("data")), before);
    EXPECT_EQ(list.status, c.status);
    EXPECT_EQ(from.status, c.status);
    if (c.reason.empty()) {
        EXPECT_EQ(list.err, "");
        std::size_t lines = 0;
        for (char ch : list.out) lines += ch == '\n' ? 1 : 0;
        EXPECT_EQ(lines, ids.size()) << list.out;
        EXPECT_EQ(from.err, "");
        EXPECT_TRUE(std::filesystem::exists(Path("out/x.png")));
    } else {
        EXPECT_EQ(list.out, "");
        EXPECT_EQ(list.err, "tessaro-render: " + library + ": " + c.reason + "\n");
        EXPECT_EQ(from.err, "tessaro-render: --from library:" + id + ": " + library + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(Path("out/x.png")));
    }
}

std::vector<std::int64_t> GoodLibrary(const std::string& path) {
    return MakeLibrary(path, {Entry("1", std::nullopt, false), Entry("2", 0x99u, true), Entry("3", std::nullopt, false)});
}

// A good library, then `sql` run on it.
std::function<std::vector<std::int64_t>(const std::string&)> Altered(std::string sql) {
    return [sql](const std::string& path) {
        std::vector<std::int64_t> ids = GoodLibrary(path);
        RunSql(path, sql);
        return ids;
    };
}

std::vector<std::int64_t> Written(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return {};
}

// A library whose rows reach far into the file, cut to its first third: the
// newest entries' pages are gone.
std::vector<std::int64_t> Truncated(const std::string& path) {
    std::vector<LibraryEntry> entries;
    for (int i = 0; i < 300; ++i) {
        entries.push_back(Entry(std::to_string(i), std::nullopt, false));
        entries.back().thumbnail.assign(3000, static_cast<std::uint8_t>(i));
    }
    const std::vector<std::int64_t> ids = MakeLibrary(path, entries);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
    return ids;
}

// The same, its last third overwritten instead: the file keeps its size and
// opens, and the listing finds the damage.
std::vector<std::int64_t> Overwritten(const std::string& path) {
    std::vector<LibraryEntry> entries;
    for (int i = 0; i < 300; ++i) {
        entries.push_back(Entry(std::to_string(i), std::nullopt, false));
        entries.back().thumbnail.assign(3000, static_cast<std::uint8_t>(i));
    }
    const std::vector<std::int64_t> ids = MakeLibrary(path, entries);
    const std::uintmax_t size = std::filesystem::file_size(path);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(size / 3 * 2));
    file << std::string(size - size / 3 * 2, '\xA5');
    return ids;
}

std::string RandomBytes() {
    std::string bytes;
    std::uint32_t state = 4711;
    for (int i = 0; i < 8192; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LibraryFile,
    testing::Values(
        FileCase{"Good", GoodLibrary, 0, ""},
        FileCase{"GoodInAFolderNotWritable", GoodLibrary, 0, "", true},
        FileCase{"GoodButNotWritableItself",
                 [](const std::string& path) {
                     std::vector<std::int64_t> ids = GoodLibrary(path);
                     std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
                     return ids;
                 },
                 0, "", true},
        FileCase{"LayoutMinusOne", Altered("PRAGMA user_version = -1"), 1, "damaged: its layout number is -1"},
        FileCase{"LayoutMinus600", Altered("PRAGMA user_version = -600"), 1, "damaged: its layout number is -600"},
        FileCase{"LayoutOfANewerTessaro", Altered("PRAGMA user_version = 6"), 1,
                 "made by a newer Tessaro (layout 6; this one reads up to 5)"},
        FileCase{"AnotherProgramsDatabase",
                 [](const std::string& path) {
                     RunSql(path, "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x')");
                     return std::vector<std::int64_t>{};
                 },
                 1, "not a Tessaro library but another program's database"},
        FileCase{"AnotherProgramsDatabaseWithOurLayout",
                 [](const std::string& path) {
                     RunSql(path, "CREATE TABLE pictures (x); PRAGMA user_version = 4; PRAGMA application_id = 7");
                     return std::vector<std::int64_t>{};
                 },
                 1, "not a Tessaro library but another program's database"},
        FileCase{"Empty", [](const std::string& path) { return Written(path, ""); }, 1,
                 "empty; not a Tessaro library"},
        FileCase{"RandomBytes", [](const std::string& path) { return Written(path, RandomBytes()); }, 1,
                 "damaged: not an SQLite database"},
        FileCase{"Truncated", Truncated, 1, "damaged: prepare: database disk image is malformed"},
        FileCase{"PagesOverwritten", Overwritten, 1, "damaged: step: database disk image is malformed"},
        FileCase{"LinkToDevNull",
                 [](const std::string& path) {
                     std::filesystem::create_symlink("/dev/null", path);
                     return std::vector<std::int64_t>{};
                 },
                 1, "not a regular file; the library must be a file of its own"},
        FileCase{"Folder",
                 [](const std::string& path) {
                     std::filesystem::create_directory(path);
                     return std::vector<std::int64_t>{};
                 },
                 1, "not a regular file; the library must be a file of its own"}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessaro::test
