/*
 * Tests Library, the SQLite-backed store of picture entries. It covers round trips of every field,
 * delete and put-back, paging newest first with favourites and search, and opening older layouts.
 * It also covers reporting rows no recipe can be, two writers on one file, damaged and foreign
 * files, the default path, and the shell line that remakes an entry. A reader must leave its file
 * byte for byte as it was, which Snapshot checks. A writer may bring an old layout up to date or
 * set a damaged file aside and start anew. ReadOnlyFolder also serves the recorder tests.
 */
#include "library/library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "library/library_rows.h"
#include "render/thumbnail.h"
#include "support/save_fixture.h"
#include "support/sqlite_file.h"
#include "support/test_name.h"

namespace tessaro::test {

// A folder no one can make files in, root included: a read-only one made
// with chmod, or where root ignores that, one under /proc.
std::string ReadOnlyFolder(const std::filesystem::path& writable) {
    // Callers append a subfolder to the result, so the library must create a folder there, and
    // that creation is what fails.
    const std::filesystem::path folder = writable / "read-only";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // When access still reports the folder writable (root ignores the mode bits), a path under
    // /proc/self is used, where no file can be made.
    if (::access(folder.c_str(), W_OK) != 0) return folder.string();
    return "/proc/self/tessaro-library";
}

// Every file of a folder with its bytes: what a reader must leave as it was.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Only the folder's own entries are read, not subfolders. A journal or log file left beside
    // the library would still show up as a new name.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string& bytes = files[entry.path().filename().string()];
        // is_regular_file follows symlinks, so symlinks are checked as well. A link or special
        // file is recorded only by its kind and never opened.
        if (!entry.is_regular_file() || entry.is_symlink()) {
            bytes = "(not a regular file)";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The first layout's table, and its lists as the window showed them.
constexpr const char* FirstLayout =
    "CREATE TABLE pictures (id INTEGER PRIMARY KEY, made_at INTEGER NOT NULL, data_number TEXT NOT NULL,"
    " seed TEXT, lists TEXT NOT NULL, switches INTEGER NOT NULL, width INTEGER NOT NULL,"
    " height INTEGER NOT NULL, desktop_bmp TEXT, smooth_png TEXT, series_file TEXT,"
    " favourite INTEGER NOT NULL DEFAULT 0, thumbnail BLOB);";

// Joins each list's item text in the given language, one line per list: the form the first three
// layouts kept in `lists`.
std::string ItemTexts(const Recipe& recipe, Language language) {
    std::string lines;
    for (int list = 0; list < ListCount; ++list)
        (lines += list > 0 ? "\n" : "") += ItemText(list, recipe.Choice(list), Texts(language));
    return lines;
}

class LibraryTest : public SaveTest {
protected:
    // The library sits two folders down, so opening it for writing has to create those folders.
    std::string LibraryPath() const { return Path("data/tessaro/library.sqlite3"); }
    Library Writer() const { return Library(LibraryPath(), Library::Access::Write); }

    // An entry with every field set, none to its default.
    static LibraryEntry FullEntry() {
        LibraryEntry entry;
        // madeAt is wider than 32 bits and the seed has its top bit set, so a narrowing or signed
        // conversion would show up. Each list is set to its last item.
        entry.madeAt = 1'765'600'000'123;
        Recipe& recipe = entry.recipe;
        recipe.dataNumber = "-12.5 ＡＢ'\"";
        recipe.seed = 0xFEDCBA9876543210ULL;
        for (int list = 0; list < ListCount; ++list)
            recipe.choices[static_cast<std::size_t>(list)] = static_cast<int>(ListValues(list).size()) - 1;
        recipe.switches = {false, true, false};
        recipe.window = {1280, 720};
        entry.drawingSeconds = 12.375;
        entry.desktopBmp = "/home/u/Desktop/TessaroNo12-120000.BMP";
        entry.smoothPng = "/home/u/Desktop/TessaroNo12-120001.png";
        entry.seriesFile = "/home/u/Desktop/Tessaro120002.BMP";
        entry.favourite = true;
        entry.seriesPlace = 7;
        entry.thumbnail = ThumbnailPng(Image(512, 300, 0x336699));
        return entry;
    }

    static LibraryEntry WithNumber(const std::string& number) {
        LibraryEntry entry;
        entry.recipe.dataNumber = number;
        return entry;
    }
};

TEST_F(LibraryTest, EveryFieldComesBackExactly) {
    LibraryEntry entry = FullEntry();
    // Record returns the new id. Find through another writer connection must return every field
    // unchanged.
    entry.id = Writer().Record(entry);
    const Library library = Writer();
    ASSERT_EQ(library.Find(entry.id), entry);

    // What is left at its default comes back as such.
    Library writer = Writer();
    LibraryEntry plain = WithNumber("7");
    plain.id = writer.Record(plain);
    EXPECT_EQ(writer.Find(plain.id), plain);
    // An id that was never recorded gives nullopt.
    EXPECT_EQ(writer.Find(plain.id + 1), std::nullopt);

    // A reader sees the same; a listing page leaves the thumbnail unread,
    // which is read on its own.
    const Library reader(LibraryPath(), Library::Access::Read);
    EXPECT_EQ(reader.Find(entry.id), entry);
    // With Thumbnails::Skip the page leaves the thumbnail empty. The page runs newest first, so
    // entry is at index 1 behind plain.
    const std::vector<LibraryEntry> page = reader.Page({}, 0, 10, Library::Thumbnails::Skip);
    ASSERT_EQ(page.size(), 2u);
    LibraryEntry listed = entry;
    listed.thumbnail.clear();
    EXPECT_EQ(page[1], listed);
    EXPECT_EQ(reader.Thumbnail(entry.id), entry.thumbnail);
    EXPECT_TRUE(reader.Thumbnail(plain.id).empty());
    // Thumbnail gives an empty vector both for an entry without a thumbnail and for an unknown id.
    EXPECT_TRUE(reader.Thumbnail(plain.id + 1).empty());
}

// A deleted entry comes back whole under its own id; when the next picture
// recorded has taken that id (it was the newest), under a new one, leaving
// that picture as it is.
TEST_F(LibraryTest, DeletedEntryIsPutBackUnderItsId) {
    Library library = Writer();
    LibraryEntry older = FullEntry();
    older.id = library.Record(older);
    LibraryEntry newest = FullEntry();
    newest.recipe.dataNumber = "8";
    newest.id = library.Record(newest);

    library.Delete(older.id);
    // With the newer entry still present, the deleted id is free and PutBack reuses it.
    EXPECT_EQ(library.PutBack(older), older.id);
    EXPECT_EQ(library.Find(older.id), older);

    library.Delete(newest.id);
    const LibraryEntry next = WithNumber("9");
    // Deleting the newest row makes its id the next one SQLite hands out, so the next Record takes
    // it. PutBack must then give newest a larger id and leave next as it is.
    const std::int64_t taken = library.Record(next);
    ASSERT_EQ(taken, newest.id);
    const std::int64_t back = library.PutBack(newest);
    EXPECT_GT(back, taken);
    EXPECT_EQ(library.Find(taken)->recipe, next.recipe);
    LibraryEntry moved = newest;
    moved.id = back;
    EXPECT_EQ(library.Find(back), moved);
    EXPECT_EQ(library.Count({}), 3);
}

TEST_F(LibraryTest, SavesStarsAndDeletesChangeOnlyTheirEntry) {
    Library library = Writer();
    LibraryEntry a = WithNumber("1");
    a.id = library.Record(a);
    LibraryEntry b = WithNumber("2");
    b.id = library.Record(b);

    library.SetSaved(a.id, SavedAs::DesktopBmp, "/d/a.BMP");
    library.SetSaved(a.id, SavedAs::SmoothPng, "/d/a.png");
    library.SetSaved(a.id, SavedAs::SeriesFile, "/d/s.BMP");
    library.SetFavourite(a.id, true);
    // Only a's fields change. b, recorded beside it, must read back exactly as recorded.
    a.desktopBmp = "/d/a.BMP", a.smoothPng = "/d/a.png", a.seriesFile = "/d/s.BMP", a.favourite = true;
    EXPECT_EQ(library.Find(a.id), a);
    EXPECT_EQ(library.Find(b.id), b);
    library.SetFavourite(a.id, false);
    EXPECT_FALSE(library.Find(a.id)->favourite);

    library.Delete(a.id);
    EXPECT_EQ(library.Find(a.id), std::nullopt);
    EXPECT_EQ(library.Find(b.id), b);
    // Clear removes every entry.
    library.Clear();
    EXPECT_EQ(library.Count({}), 0);
}

TEST_F(LibraryTest, PagesNewestFirstByIdWithFavouritesAndSearch) {
    Library library = Writer();
    for (int i = 1; i <= 25; ++i) {
        LibraryEntry entry = WithNumber(std::to_string(i * 10));  // 10, 20, ..., 250
        entry.favourite = i % 5 == 0;
        library.Record(entry);
    }
    auto numbers = [](const std::vector<LibraryEntry>& entries) {
        std::vector<std::string> texts;
        for (const LibraryEntry& e : entries) texts.push_back(e.recipe.dataNumber);
        return texts;
    };
    // Ids run 1 to 25 with data number id x 10. Page(query, after, count) lists ids below `after`,
    // and 0 means from the newest. first ends at id 23, so the next page is ids 22 and 21, and
    // after id 3 come only 20 and 10.
    const std::vector<LibraryEntry> first = library.Page({}, 0, 3);
    EXPECT_EQ(numbers(first), (std::vector<std::string>{"250", "240", "230"}));
    EXPECT_EQ(numbers(library.Page({}, first.back().id, 2)), (std::vector<std::string>{"220", "210"}));
    EXPECT_EQ(numbers(library.Page({}, 3, 5)), (std::vector<std::string>{"20", "10"}));
    EXPECT_TRUE(library.Page({}, 1, 5).empty());

    // Every fifth entry is a favourite: ids 5 to 25. Below id 23 that leaves 20 and 15, hence
    // "200" and "150".
    const LibraryQuery favourites{true, ""};
    EXPECT_EQ(library.Count(favourites), 5);
    EXPECT_EQ(numbers(library.Page(favourites, first.back().id, 2)), (std::vector<std::string>{"200", "150"}));

    // The search matches data numbers containing the text. Of 10 to 250, "5" occurs only in 50,
    // 150 and 250.
    const LibraryQuery search{false, "5"};  // 50, 150, 250
    EXPECT_EQ(library.Count(search), 3);
    EXPECT_EQ(numbers(library.Page(search, 0, 10)), (std::vector<std::string>{"250", "150", "50"}));
    // A search text is a text, not a pattern.
    EXPECT_EQ(library.Count({false, "%"}), 0);
    // Both conditions apply together: of the favourites 50, 100, 150, 200 and 250, only 250
    // contains "25".
    EXPECT_EQ(library.Count({true, "25"}), 1);
}

// The first three layouts kept each list's item as the window showed it,
// in the language it spoke: brought up to date, both read as codes.
TEST_F(LibraryTest, OlderLayoutsInEitherLanguageAreReadAndBroughtUpToDate) {
    // Thumbnail must equal the blob the INSERT below stores.
    const std::vector<std::uint8_t> Thumbnail{0x89, 'P', 'N', 'G', '\r', '\n'};
    Recipe recipe;
    recipe.choices = {5, 0, 48, 0, 9, 50, 1, 6, 0, 1, 2, 3, 4, 0, 9, 0, 20, 10};
    recipe.dataNumber = "42";
    recipe.seed = 0xFF;
    recipe.switches = {true, false, true};
    recipe.window = {320, 180};
    for (int layout = 1; layout <= 3; ++layout) {
        for (Language language : {Language::Japanese, Language::English}) {
            const std::string folder =
                Path("v" + std::to_string(layout) + (language == Language::English ? "en" : "ja"));
            std::filesystem::create_directories(folder);
            const std::string path = folder + "/library.sqlite3";
            std::string sql = FirstLayout;
            // Layout 2 added drawing_seconds and the favourite index, and layout 3 the data number
            // index. user_version carries the layout number.
            if (layout >= 2)
                sql +=
                    "ALTER TABLE pictures ADD COLUMN drawing_seconds REAL NOT NULL DEFAULT 0;"
                    "CREATE INDEX pictures_favourite ON pictures (favourite, id);";
            if (layout >= 3) sql += "CREATE INDEX pictures_data_number ON pictures (data_number);";
            sql +=
                "INSERT INTO pictures (made_at, data_number, seed, lists, switches, width, height, favourite,"
                " thumbnail) VALUES (1000, '42', '0x00000000000000FF', '" +
                ItemTexts(recipe, language) + "', 5, 320, 180, 1, x'89504E470D0A');";
            sql += "PRAGMA user_version = " + std::to_string(layout) + ";";
            RunSql(path, sql);
            SCOPED_TRACE(path);

            // Read as it is, and left as it was.
            const auto before = Snapshot(folder);
            {
                // The reader reads the old layout as it stands and converts the item texts back to
                // choices. The Snapshot after it proves nothing was migrated or left beside the
                // file.
                const Library reader(path, Library::Access::Read);
                const std::optional<LibraryEntry> entry = reader.Find(1);
                ASSERT_TRUE(entry);
                EXPECT_EQ(entry->unreadable, "");
                EXPECT_EQ(entry->recipe, recipe);
                EXPECT_EQ(entry->thumbnail, Thumbnail);
                EXPECT_EQ(reader.Thumbnail(1), Thumbnail);
                EXPECT_EQ(reader.Page({}, 0, 5, Library::Thumbnails::Skip).size(), 1u);
            }
            EXPECT_EQ(Snapshot(folder), before);

            // A writer brings the file up to date in place without setting it aside.
            // drawing_seconds, absent in layout 1, reads as its default 0.
            Library writer(path, Library::Access::Write);
            EXPECT_TRUE(writer.SetAsideAs().empty());
            const std::optional<LibraryEntry> entry = writer.Find(1);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->recipe, recipe);
            EXPECT_EQ(entry->thumbnail, Thumbnail);
            EXPECT_EQ(entry->madeAt, 1000);
            EXPECT_EQ(entry->drawingSeconds, 0.0);
            EXPECT_EQ(writer.Count({true, ""}), 1);
            EXPECT_EQ(writer.Count({false, "4"}), 1);  // found through the data numbers' index
            // Recording goes on in the new layout, which a reader reads too.
            LibraryEntry next = WithNumber("43");
            next.drawingSeconds = 2.5;
            // Recording continues in the new layout, and a new reader still reads the old row.
            EXPECT_EQ(writer.Find(writer.Record(next))->drawingSeconds, 2.5);
            EXPECT_EQ(Library(path, Library::Access::Read).Find(1)->recipe, recipe);
        }
    }
}

// Layout 4 kept no picture's place in its series: its pictures read as of
// no known place, before and after the move to the next layout, which
// keeps the places of the pictures recorded from then on. A place that no
// series has reads as not known.
TEST_F(LibraryTest, LayoutFourIsReadAndBroughtUpToDate) {
    std::filesystem::create_directories(Path("v4"));
    const std::string path = Path("v4/library.sqlite3");
    Recipe recipe;
    recipe.dataNumber = "42";
    recipe.seed = 0xFF;
    recipe.window = {320, 180};
    // Layout 4 keeps thumbnails in their own table and marks the file with the library's
    // application_id, which the foreign-file cases show is checked.
    RunSql(path,
           "CREATE TABLE pictures (id INTEGER PRIMARY KEY, made_at INTEGER NOT NULL, data_number TEXT NOT NULL,"
           " seed TEXT, lists TEXT NOT NULL, switches INTEGER NOT NULL, width INTEGER NOT NULL,"
           " height INTEGER NOT NULL, desktop_bmp TEXT, smooth_png TEXT, series_file TEXT,"
           " favourite INTEGER NOT NULL DEFAULT 0, drawing_seconds REAL NOT NULL DEFAULT 0);"
           "CREATE TABLE thumbnails (id INTEGER PRIMARY KEY, png BLOB NOT NULL);"
           "CREATE INDEX pictures_favourite ON pictures (favourite, id);"
           "CREATE INDEX pictures_data_number ON pictures (data_number);"
           "INSERT INTO pictures (made_at, data_number, seed, lists, switches, width, height, drawing_seconds)"
           " VALUES (1000, '42', '0x00000000000000FF', '" + RowOfRecipe(recipe).lists + "', 7, 320, 180, 1.5);"
           "INSERT INTO thumbnails VALUES (1, x'89504E47');"
           "PRAGMA application_id = " + std::to_string(Library::ApplicationId) + "; PRAGMA user_version = 4;");
    const std::vector<std::uint8_t> thumbnail{0x89, 'P', 'N', 'G'};
    const auto before = Snapshot(Path("v4"));
    {
        const Library reader(path, Library::Access::Read);
        const std::optional<LibraryEntry> entry = reader.Find(1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->recipe, recipe);
        EXPECT_EQ(entry->seriesPlace, 0);
        EXPECT_EQ(reader.Page({}, 0, 5, Library::Thumbnails::Skip).at(0).drawingSeconds, 1.5);
        EXPECT_EQ(reader.Thumbnail(1), thumbnail);
    }
    EXPECT_EQ(Snapshot(Path("v4")), before);

    Library writer(path, Library::Access::Write);
    const std::optional<LibraryEntry> moved = writer.Find(1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->recipe, recipe);
    EXPECT_EQ(moved->seriesPlace, 0);
    EXPECT_EQ(moved->thumbnail, thumbnail);
    LibraryEntry third = WithNumber("43");
    third.seriesPlace = 3;
    const std::int64_t id = writer.Record(third);
    EXPECT_EQ(Library(path, Library::Access::Read).Find(id)->seriesPlace, 3);
    // 4294967299 is 2^32 + 3, so truncating it to 32 bits would give the valid place 3. Reading 0
    // proves it is not wrapped.
    for (const char* place : {"12", "-1", "4294967299"}) {
        RunSql(path, std::string("UPDATE pictures SET series_place = ") + place);
        EXPECT_EQ(writer.Find(id)->seriesPlace, 0) << place;
    }
}

// What a row holds that no recipe can be is said, never changed into
// another picture: an unreadable seed does not become "no seed", a width
// beyond the 32-bit numbers does not wrap.
TEST_F(LibraryTest, UnreadableRowsSayWhy) {
    { Writer().Record(WithNumber("1")); }
    struct Case {
        const char* set;
        const char* problem;
    };
    // 4294967297 is 2^32 + 1, which would wrap to a width of 1. Each text is the exact report in
    // `unreadable`.
    const Case cases[] = {
        {"seed = 'not hex'", "seed: not hex is not a seed"},
        {"width = 4294967297", "window: 4294967297x360 is not a picture's size; each side is 1 to 32767"},
        {"lists = replace(lists, '95', '96')", "size-code: \"96\" is not offered"},
        {"lists = 'a'", "the lists are not 18 lines"},
        {"switches = 9", "switches: 9 is not a set of switches"},
        {"data_number = CAST(x'4AFF' AS TEXT)", "data: J\\xFF is not UTF-8 text, which no file can keep as it is"},
    };
    // Each case changes the only row, reads it with a fresh reader, and checks that
    // EntryCommandLine refuses the entry. The UPDATE below then sets the row back to a readable
    // one.
    for (const Case& c : cases) {
        RunSql(LibraryPath(), std::string("UPDATE pictures SET ") + c.set);
        const std::optional<LibraryEntry> entry = Library(LibraryPath(), Library::Access::Read).Find(1);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->unreadable, c.problem) << c.set;
        EXPECT_THROW(EntryCommandLine(*entry), Failure) << c.set;
        // Put right again for the next case.
        RunSql(LibraryPath(),
               "UPDATE pictures SET seed = NULL, width = 640, switches = 7, data_number = '1', "
               "lists = '" +
                   RowOfRecipe(Recipe()).lists + "'");
    }
}

TEST_F(LibraryTest, TwoWritersShareTheFile) {
    Library first = Writer();
    Library second = Writer();
    // Two writers recording at once get different ids, and each sees the other's changes at once.
    const std::int64_t a = first.Record(WithNumber("1"));
    const std::int64_t b = second.Record(WithNumber("1"));
    EXPECT_NE(a, b);
    second.SetFavourite(a, true);
    EXPECT_TRUE(first.Find(a)->favourite);
    EXPECT_EQ(first.Count({}), 2);
    first.Delete(b);
    EXPECT_EQ(second.Count({}), 1);
    // A reader beside them reads through their log.
    EXPECT_EQ(Library(LibraryPath(), Library::Access::Read).Count({}), 1);
}

TEST_F(LibraryTest, DamagedFileIsSetAsideAndANewOneStarted) {
    std::filesystem::create_directories(Path("damaged"));
    const std::string path = Path("damaged/library.sqlite3");
    // The text is longer than one database page, so the whole file must survive being set aside.
    const std::string garbage = "this is no library, but somebody's notes\n" + std::string(5000, 'x');
    std::ofstream(path, std::ios::binary) << garbage;

    Library library(path, Library::Access::Write);
    // The writer moves the damaged file away under a name of its own, keeps its bytes, and starts
    // an empty library in its place.
    ASSERT_FALSE(library.SetAsideAs().empty());
    EXPECT_EQ(Contents(library.SetAsideAs()), garbage);
    EXPECT_EQ(library.Count({}), 0);
    EXPECT_GT(library.Record({}), 0);

    // A second damaged file on the same second gets a name of its own.
    std::ofstream(path + "2", std::ios::binary) << garbage;
    // Opening the second damaged file right after the first must not reuse the first set-aside
    // name.
    Library other(path + "2", Library::Access::Write);
    EXPECT_NE(other.SetAsideAs(), library.SetAsideAs());
    EXPECT_EQ(Contents(other.SetAsideAs()), garbage);
}

// No layout was ever numbered below 0: such a number is damage, and it is
// never used to pick a move from the list of layouts.
TEST_F(LibraryTest, NegativeLayoutIsDamaged) {
    // std::numeric_limits<int>::min() is included, whose negation overflows an int.
    for (const int layout : {-1, -2, -300, -600, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(layout);
        const std::string folder = Path("negative" + std::to_string(layout));
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/library.sqlite3";
        RunSql(path, std::string(FirstLayout) + "PRAGMA user_version = " + std::to_string(layout) + ";");
        const std::string bytes = Contents(path);
        try {
            const Library reader(path, Library::Access::Read);
            ADD_FAILURE() << "read";
        } catch (const LibraryFailure& e) {
            EXPECT_EQ(std::string(e.what()), path + ": damaged: its layout number is " + std::to_string(layout));
        }
        // Where the reader refuses, the writer sets the file aside with its bytes intact and
        // starts anew.
        Library writer(path, Library::Access::Write);
        ASSERT_FALSE(writer.SetAsideAs().empty());
        EXPECT_EQ(Contents(writer.SetAsideAs()), bytes);
        EXPECT_GT(writer.Record({}), 0);
    }
}

// Files the library may never write into: each is refused by the writer and
// the reader alike, and stays byte for byte as it was.
struct ForeignCase {
    // make builds the file at the given path. reason is the text expected after "path: " in the
    // failure.
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string reason;
    friend void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }
};

class ForeignFile : public SaveTest, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFile, IsRefusedAndLeftAsItWas) {
    const std::string folder = Path("data");
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/library.sqlite3";
    GetParam().make(path);
    const auto before = Snapshot(folder);
    // Both access modes must throw, and the folder must match the snapshot after each one, so not
    // even a journal may appear.
    for (const Library::Access access : {Library::Access::Write, Library::Access::Read}) {
        try {
            Library library(path, access);
            ADD_FAILURE() << "opened";
        } catch (const LibraryFailure& e) {
            EXPECT_EQ(std::string(e.what()), path + ": " + GetParam().reason);
        }
        EXPECT_EQ(Snapshot(folder), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFile,
    testing::Values(
        ForeignCase{"AnotherProgramsDatabase",
                    [](const std::string& path) {
                        RunSql(path, "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('a');");
                    },
                    "not a Tessaro library but another program's database"},
        ForeignCase{"AnotherProgramsMarkedDatabase",
                    [](const std::string& path) {
                        // The table matches the first layout, but a foreign application_id alone
                        // makes the file another program's.
                        RunSql(path, std::string(FirstLayout) +
                                         "PRAGMA application_id = 1234;"
                                         "PRAGMA user_version = 3;");
                    },
                    "not a Tessaro library but another program's database"},
        ForeignCase{"LayoutWithoutItsTable",
                    [](const std::string& path) { RunSql(path, "CREATE TABLE t (x); PRAGMA user_version = 2;"); },
                    "not a Tessaro library but another program's database"},
        ForeignCase{"NewerTessaro",
                    [](const std::string& path) {
                        // A layout one above SchemaVersion is refused with both numbers in the
                        // message rather than guessed at.
                        RunSql(path, "CREATE TABLE t (x); PRAGMA user_version = " +
                                         std::to_string(Library::SchemaVersion + 1) + ";");
                    },
                    "made by a newer Tessaro (layout " + std::to_string(Library::SchemaVersion + 1) +
                        "; this one reads up to " + std::to_string(Library::SchemaVersion) + ")"},
        ForeignCase{"SymlinkToADevice",
                    [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
                    "not a regular file; the library must be a file of its own"},
        ForeignCase{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); },
                    "not a regular file; the library must be a file of its own"},
        ForeignCase{"Fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                    "not a regular file; the library must be a file of its own"}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// A reader refuses what the writer would set aside or start anew, and
// changes nothing.
TEST_F(LibraryTest, ReaderRefusesWhatIsNoLibraryYet) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "empty; not a Tessaro library"},
        {"random bytes", std::string("\x9c\x01\xff\x42 notes", 10) + std::string(3000, 'q'),
         "damaged: not an SQLite database"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(Path(c.name));
        const std::string path = Path(std::string(c.name) + "/library.sqlite3");
        std::ofstream(path, std::ios::binary) << c.bytes;
        try {
            const Library reader(path, Library::Access::Read);
            ADD_FAILURE() << c.name;
        } catch (const LibraryFailure& e) {
            EXPECT_EQ(std::string(e.what()), path + ": " + c.reason);
        }
        // The folder must still hold only the library file, and its bytes must be unchanged.
        EXPECT_EQ(NamesIn(Path(c.name)), (std::vector<std::string>{"library.sqlite3"}));
        EXPECT_EQ(Contents(path), c.bytes);
    }
    // A library cut short: its first page reads, its pages beyond do not.
    { Writer().Record(FullEntry()); }
    {
        // Back into one file, without its log.
        const Library library = Writer();
    }
    // After the writer has closed and merged everything into one file, cutting it to 4096 bytes
    // keeps the first page. Opening can still succeed, so the failure is expected only once Page
    // reads beyond it.
    std::filesystem::resize_file(LibraryPath(), 4096);
    const std::string cut = Contents(LibraryPath());
    try {
        const Library library(LibraryPath(), Library::Access::Read);
        library.Page({}, 0, 10);
        ADD_FAILURE() << "read a library cut short";
    } catch (const LibraryFailure& e) {
        EXPECT_TRUE(std::string(e.what()).find("malformed") != std::string::npos) << e.what();
    }
    EXPECT_EQ(Contents(LibraryPath()), cut);
    // A reader of a path whose folder is missing throws and does not create the folder.
    EXPECT_THROW(Library(Path("missing/library.sqlite3"), Library::Access::Read), LibraryFailure);
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

TEST_F(LibraryTest, UnwritableFolderFailsToOpenForWriting) {
    EXPECT_THROW(Library(ReadOnlyFolder(folder_) + "/tessaro/library.sqlite3", Library::Access::Write), LibraryFailure);
    std::ofstream(Path("file")) << "x";
    // A path whose parent is a regular file cannot be opened for writing either.
    EXPECT_THROW(Library(Path("file/library.sqlite3"), Library::Access::Write), LibraryFailure);
}

TEST(LibraryPathTest, FollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/data/u", 1);
    EXPECT_EQ(DefaultLibraryPath(), "/data/u/tessaro/library.sqlite3");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(DefaultLibraryPath(), "/home/u/.local/share/tessaro/library.sqlite3");
    // XDG_DATA_HOME is put back or removed as it was found.
    if (saved != nullptr) ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(EntryCommandTest, MakesTheEntryAgainAsAPng) {
    LibraryEntry entry;
    entry.recipe.dataNumber = "it's 5";
    entry.recipe.switches = {true, false, true};
    entry.recipe.window = {320, 180};
    entry.recipe.seed = 0xABCu;
    const std::string line = EntryCommandLine(entry);
    // The data number is single-quoted for the shell, with its own quote written as '\''. The
    // lists left at their defaults appear as --quality=8 and --size-code=95.
    EXPECT_TRUE(line.starts_with("tessaro-render '--data=it'\\''s 5' --quality=8 --size-code=95 ")) << line;
    // The false switch appears as --no-spheres, and the seed as 16 hex digits.
    EXPECT_TRUE(line.ends_with(" --no-spheres --window=320x180 --seed=0x0000000000000ABC --format=png")) << line;
}

}  // namespace tessaro::test
