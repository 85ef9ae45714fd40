/*
 * Checks the picture library kept in an SQLite file: Record stores a LibraryEntry and returns its
 * id, Find reads it back, SetSaved, SetFavourite, Delete and Clear change entries, and List,
 * ListBefore and Count page and filter them newest first by a LibraryQuery of a favourites flag
 * and a search text. Opening a Library upgrades a first-layout file, refuses a newer layout, sets
 * a damaged file aside under a name of its own, and fails where it cannot write. Further tests
 * cover the default path from XDG_DATA_HOME, thumbnail sizes and box averages, and the command
 * line and PNG texts that rebuild an entry's settings.
 */
#include "program/library.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/save_fixture.h"

namespace tessaro::test {

// A folder no one can make files in, root included: a read-only one made
// with chmod, or where root ignores that, one under /proc.
std::string ReadOnlyFolder(const std::filesystem::path& writable) {
    const std::filesystem::path folder = writable / "read-only";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // access checks the effective user, and the superuser passes it despite the mode, so a path
    // under /proc is used instead, where no file can be made.
    if (::access(folder.c_str(), W_OK) != 0) return folder.string();
    return "/proc/self/tessaro-library";
}

// LibraryTest reuses the SaveTest fixture, so every library file it opens lies under Path().
class LibraryTest : public SaveTest {
protected:
    std::string LibraryPath() const { return Path("data/tessaro/library.sqlite3"); }

    // An entry with every field set, none to its default.
    static LibraryEntry FullEntry() {
        LibraryEntry entry;
        entry.madeAt = 1'765'600'000'123;
        // The data number mixes a sign, a decimal point, full-width letters and both quote kinds,
        // so storing must keep any text byte for byte.
        entry.dataNumber = "-12.5 ＡＢ'\"";
        // A seed with its top bit set checks that all 64 bits survive, beyond the range of a
        // signed 64-bit integer.
        entry.seed = 0xFEDCBA9876543210ULL;
        Settings settings;
        for (int list = 0; list < ListCount; ++list) {
            ChoiceList& choice = settings.lists[static_cast<std::size_t>(list)];
            // Each list has its last item selected, and that item's text is recorded.
            choice.Select(static_cast<int>(choice.Items().size()) - 1);
            entry.lists[static_cast<std::size_t>(list)] = choice.Text();
        }
        entry.switches = {false, true, false};
        entry.window = {1280, 720};
        // 12.375 is exact in binary, so the equality check is not upset by rounding.
        entry.drawingSeconds = 12.375;
        entry.desktopBmp = "/home/u/Desktop/TessaroNo12-120000.BMP";
        entry.smoothPng = "/home/u/Desktop/TessaroNo12-120001.png";
        entry.seriesFile = "/home/u/Desktop/Tessaro120002.BMP";
        entry.favourite = true;
        entry.thumbnail = ThumbnailPng(Image(512, 300, 0x336699));
        return entry;
    }
};

// The library is closed and opened again before Find, so the entry is read from the file rather
// than from one connection.
TEST_F(LibraryTest, EveryFieldComesBackExactly) {
    LibraryEntry entry = FullEntry();
    std::int64_t id = 0;
    {
        Library library(LibraryPath());
        id = library.Record(entry);
    }
    Library library(LibraryPath());
    // Record assigns the id, so setting it on the expected entry lets whole entries be compared.
    entry.id = id;
    ASSERT_EQ(library.Find(id), entry);

    // What is left at its default comes back as such.
    LibraryEntry plain;
    plain.dataNumber = "7";
    plain.id = library.Record(plain);
    EXPECT_EQ(library.Find(plain.id), plain);
    // The id after the last one recorded is absent, and Find gives nullopt.
    EXPECT_EQ(library.Find(plain.id + 1), std::nullopt);
}

TEST_F(LibraryTest, SavesStarsAndDeletesChangeOnlyTheirEntry) {
    Library library(LibraryPath());
    LibraryEntry a;
    a.dataNumber = "1";
    a.id = library.Record(a);
    LibraryEntry b;
    b.dataNumber = "2";
    b.id = library.Record(b);

    library.SetSaved(a.id, SavedAs::DesktopBmp, "/d/a.BMP");
    library.SetSaved(a.id, SavedAs::SmoothPng, "/d/a.png");
    library.SetSaved(a.id, SavedAs::SeriesFile, "/d/s.BMP");
    library.SetFavourite(a.id, true);
    // Comma expressions set the same four fields the library calls above changed, so a's full
    // state can be compared.
    a.desktopBmp = "/d/a.BMP", a.smoothPng = "/d/a.png", a.seriesFile = "/d/s.BMP", a.favourite = true;
    EXPECT_EQ(library.Find(a.id), a);
    EXPECT_EQ(library.Find(b.id), b);
    library.SetFavourite(a.id, false);
    EXPECT_FALSE(library.Find(a.id)->favourite);

    library.Delete(a.id);
    EXPECT_EQ(library.Find(a.id), std::nullopt);
    EXPECT_EQ(library.Find(b.id), b);
    library.Clear();
    // An empty query counts every entry.
    EXPECT_EQ(library.Count({}), 0);
}

TEST_F(LibraryTest, ListsNewestFirstInPagesWithFavouritesAndSearch) {
    Library library(LibraryPath());
    // Every fifth entry, with the numbers 50, 100, 150, 200 and 250, is a favourite.
    for (int i = 1; i <= 25; ++i) {
        LibraryEntry entry;
        entry.dataNumber = std::to_string(i * 10);  // 10, 20, ..., 250
        entry.favourite = i % 5 == 0;
        library.Record(entry);
    }
    auto numbers = [](const std::vector<LibraryEntry>& entries) {
        std::vector<std::string> texts;
        for (const LibraryEntry& e : entries) texts.push_back(e.dataNumber);
        return texts;
    };
    EXPECT_EQ(numbers(library.List({}, 3, 0)), (std::vector<std::string>{"250", "240", "230"}));
    // Offset 23 skips 250 down to 30, leaving 20 and 10; offset 25 is past the end.
    EXPECT_EQ(numbers(library.List({}, 3, 23)), (std::vector<std::string>{"20", "10"}));
    EXPECT_TRUE(library.List({}, 3, 25).empty());
    // The page after an entry, without an offset.
    const std::int64_t id230 = library.List({}, 1, 2).at(0).id;
    EXPECT_EQ(numbers(library.ListBefore({}, id230, 2)), (std::vector<std::string>{"220", "210"}));

    const LibraryQuery favourites{true, ""};
    EXPECT_EQ(library.Count(favourites), 5);
    // Favourites newest first are 250, 200, 150, 100, 50; offset 1 skips 250.
    EXPECT_EQ(numbers(library.List(favourites, 2, 1)), (std::vector<std::string>{"200", "150"}));
    // Searching and filtering combine with ListBefore too: after 230 the favourites are 200 and
    // 150.
    EXPECT_EQ(numbers(library.ListBefore(favourites, id230, 2)), (std::vector<std::string>{"200", "150"}));

    const LibraryQuery search{false, "5"};  // 50, 150, 250
    EXPECT_EQ(library.Count(search), 3);
    EXPECT_EQ(numbers(library.List(search, 10, 0)), (std::vector<std::string>{"250", "150", "50"}));
    // A search text is a text, not a pattern.
    EXPECT_EQ(library.Count({false, "%"}), 0);
    // Among the favourites only 250 contains "25".
    EXPECT_EQ(library.Count({true, "25"}), 1);
}

// A file marked with user_version 1 is upgraded where it is: nothing is set aside and its row
// keeps its values.
TEST_F(LibraryTest, FirstLayoutIsBroughtUpToDate) {
    std::filesystem::create_directories(Path("v1"));
    const std::string path = Path("v1/library.sqlite3");
    {
        // A library as the first version wrote it, with one picture.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* v1 =
            "CREATE TABLE pictures (id INTEGER PRIMARY KEY, made_at INTEGER NOT NULL, data_number TEXT NOT NULL,"
            " seed TEXT, lists TEXT NOT NULL, switches INTEGER NOT NULL, width INTEGER NOT NULL,"
            " height INTEGER NOT NULL, desktop_bmp TEXT, smooth_png TEXT, series_file TEXT,"
            " favourite INTEGER NOT NULL DEFAULT 0, thumbnail BLOB);"
            "INSERT INTO pictures (made_at, data_number, seed, lists, switches, width, height, favourite)"
            " VALUES (1000, '42', '0x00000000000000FF', 'a\nb', 5, 320, 180, 1);"
            "PRAGMA user_version = 1;";
        ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Library library(path);
    EXPECT_TRUE(library.SetAsideAs().empty());
    const std::optional<LibraryEntry> entry = library.Find(1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->madeAt, 1000);
    // The seed, stored as hex text in the first layout, comes back as the number 0xFF.
    EXPECT_EQ(entry->seed, 0xFFu);
    // The lists text "a\nb" splits at the newline, and a list it lacks comes back empty.
    EXPECT_EQ(entry->lists[0], "a");
    EXPECT_EQ(entry->lists[1], "b");
    EXPECT_EQ(entry->lists[2], "");
    // switches 5 is binary 101, giving the first and third switch on and the second off.
    EXPECT_EQ(entry->switches, (ObjectSwitches{true, false, true}));
    EXPECT_EQ(entry->drawingSeconds, 0.0);  // a column the first layout did not have
    EXPECT_EQ(library.Count({true, ""}), 1);
    EXPECT_EQ(library.Count({false, "4"}), 1);  // found through the data numbers' index
    EXPECT_EQ(library.Count({false, "7"}), 0);
    // Recording goes on in the new layout.
    LibraryEntry next;
    next.drawingSeconds = 2.5;
    // Recording after the upgrade stores and returns the new column's value.
    EXPECT_EQ(library.Find(library.Record(next))->drawingSeconds, 2.5);
}

// user_version 99 is beyond the layouts this code knows, so opening throws, and the file is
// neither upgraded nor set aside: the folder holds only it.
TEST_F(LibraryTest, NewerLayoutIsLeftAlone) {
    std::filesystem::create_directories(Path("newer"));
    const std::string path = Path("newer/library.sqlite3");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_THROW(Library library(path), LibraryFailure);
    EXPECT_EQ(NamesIn(Path("newer")), (std::vector<std::string>{"library.sqlite3"}));
}

// Two connections on one file see each other's changes at once and never hand out the same id.
TEST_F(LibraryTest, TwoConnectionsShareTheFile) {
    Library first(LibraryPath());
    Library second(LibraryPath());
    LibraryEntry entry;
    entry.dataNumber = "1";
    const std::int64_t a = first.Record(entry);
    const std::int64_t b = second.Record(entry);
    EXPECT_NE(a, b);
    second.SetFavourite(a, true);
    EXPECT_TRUE(first.Find(a)->favourite);
    EXPECT_EQ(first.Count({}), 2);
    first.Delete(b);
    EXPECT_EQ(second.Count({}), 1);
}

// A file that is no database is renamed aside with its bytes unchanged, and a fresh empty library
// that accepts records takes its place.
TEST_F(LibraryTest, DamagedFileIsSetAsideAndANewOneStarted) {
    std::filesystem::create_directories(Path("damaged"));
    const std::string path = Path("damaged/library.sqlite3");
    const std::string garbage = "this is no library, but somebody's notes\n" + std::string(5000, 'x');
    std::ofstream(path, std::ios::binary) << garbage;

    Library library(path);
    ASSERT_FALSE(library.SetAsideAs().empty());
    EXPECT_EQ(Contents(library.SetAsideAs()), garbage);
    EXPECT_EQ(library.Count({}), 0);
    LibraryEntry entry;
    EXPECT_GT(library.Record(entry), 0);

    // A second damaged file on the same second gets a name of its own.
    std::ofstream(path + "2", std::ios::binary) << garbage;
    Library other(path + "2");
    // Two files set aside within the same second still get different names.
    EXPECT_NE(other.SetAsideAs(), library.SetAsideAs());
    EXPECT_EQ(Contents(other.SetAsideAs()), garbage);
}

TEST_F(LibraryTest, UnwritableFolderFailsToOpen) {
    EXPECT_THROW(Library library(ReadOnlyFolder(folder_) + "/tessaro/library.sqlite3"), LibraryFailure);
    // A regular file named "file" cannot serve as the folder of a library path.
    std::ofstream(Path("file")) << "x";
    EXPECT_THROW(Library library(Path("file/library.sqlite3")), LibraryFailure);
}

TEST(LibraryPathTest, FollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/u", 1);
    // An absolute XDG_DATA_HOME is used as the data folder.
    EXPECT_EQ(DefaultLibraryPath(), "/data/u/tessaro/library.sqlite3");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    // A relative XDG_DATA_HOME is ignored and HOME's .local/share is used instead.
    EXPECT_EQ(DefaultLibraryPath(), "/home/u/.local/share/tessaro/library.sqlite3");
    // XDG_DATA_HOME is put back, or unset if it was unset, so later tests see the environment as
    // before.
    if (saved != nullptr) ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(ThumbnailTest, LongerSideAtMost256AndBoxesAveraged) {
    struct Case {
        int width, height, thumbWidth, thumbHeight;
    };
    // The factor is the longer side divided by 256, rounded up, and both sides are divided by it:
    // 1920 gives 8 and 240x135, 257 gives 2 and 128x5, 900 gives 4 and 225, with a side of 3 still
    // giving 1.
    for (const Case c : {Case{1920, 1080, 240, 135}, Case{256, 100, 256, 100}, Case{257, 10, 128, 5},
                         Case{3, 900, 1, 225}}) {
        const Image thumbnail = Thumbnail(Image(c.width, c.height));
        EXPECT_EQ(thumbnail.Width(), c.thumbWidth) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail.Height(), c.thumbHeight) << c.width << "x" << c.height;
    }
    // Two by two boxes: 0 and 255 of red average to 128 (half up), green 1 and 2 to 2.
    Image picture(4, 2);
    // Red sits in the low byte and green in the next, so 1 << 8 is green 1.
    picture.Set(0, 0, 255), picture.Set(1, 0, 0), picture.Set(0, 1, 255), picture.Set(1, 1, 0);
    picture.Set(2, 0, 1 << 8), picture.Set(3, 0, 2 << 8), picture.Set(2, 1, 1 << 8), picture.Set(3, 1, 2 << 8);
    // Painted into a 512-wide image the factor is 2, so these 4x2 pixels form two 2x2 boxes of the
    // thumbnail.
    Image big(512, 2);
    big.Paint(0, 0, 4, 2, picture.Row(0), picture.Width());
    const Image thumbnail = Thumbnail(big);
    // Red (255 + 0 + 255 + 0) / 4 is 127.5, which rounds up to 128.
    EXPECT_EQ(thumbnail.At(0, 0), 128u);
    // Green (1 + 2 + 1 + 2) / 4 is 1.5, which rounds up to 2.
    EXPECT_EQ(thumbnail.At(1, 0), 2u << 8);
}

TEST(EntryCommandTest, ArgumentsMakeTheEntryAgain) {
    LibraryEntry entry;
    entry.dataNumber = "it's 5";
    // Each list is given the text its settings start with.
    entry.lists = [] {
        std::array<std::string, ListCount> texts;
        const Settings settings;
        for (int list = 0; list < ListCount; ++list) texts[static_cast<std::size_t>(list)] = settings.Text(list);
        return texts;
    }();
    entry.switches = {true, false, true};
    entry.window = {320, 180};
    entry.seed = 0xABCu;
    const std::string line = EntryCommandLine(entry);
    // The data number's single quote is written '\'' inside single quotes, the shell's way to put
    // one in a quoted word.
    EXPECT_TRUE(line.starts_with("tessaro-render '--data=it'\\''s 5' --quality=")) << line;
    // Only switched-off objects appear as --no- options, so {true, false, true} gives --no-spheres
    // but no --no-ground, and the seed is padded to 16 hex digits.
    EXPECT_NE(line.find(" --no-spheres --window=320x180 --seed=0x0000000000000ABC --format=png"), std::string::npos)
        << line;
    EXPECT_EQ(line.find("--no-ground"), std::string::npos) << line;

    // What a PNG carries reads back as the same settings.
    PixelSize window;
    std::optional<std::uint64_t> seed;
    const Settings settings = SettingsOfEntry(entry);
    // The settings go out as texts, as a PNG carries them, and are read back with the window and
    // seed.
    const Settings back = SettingsOfTexts(SettingsTexts(settings, entry.window, 1, entry.seed), window, seed);
    EXPECT_EQ(SelectedTexts(back), SelectedTexts(settings));
    EXPECT_EQ(back.dataNumber, entry.dataNumber);
    EXPECT_EQ(back.switches, entry.switches);
    EXPECT_EQ(window, entry.window);
    EXPECT_EQ(seed, entry.seed);
    // A set of texts holding only the data number is incomplete and fails.
    EXPECT_THROW(SettingsOfTexts({{"data", "1"}}, window, seed), Failure);

    entry.lists[List::Zoom] = "no such zoom";
    // A list text that matches no item cannot become an argument, and EntryArguments throws.
    EXPECT_THROW(EntryArguments(entry), Failure);
}

}  // namespace tessaro::test
