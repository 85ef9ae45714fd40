#include "library/library.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "library/library_rows.h"
#include "program/system_platform.h"
#include "scene/conversions.h"

namespace tessaro {

namespace {

// How long a statement waits for another program's write to end; and, on
// opening, for another program that brings the layout up to date, which
// takes long in a large library (half a minute for 100,000 pictures).
constexpr int BusyTimeoutMs = 5000;
constexpr int OpeningBusyTimeoutMs = 120'000;

// The pictures as layout 4 made them: a row holds the recipe (each list's
// choice as its code), where the picture was saved, the star and the
// drawing time; its thumbnail, a PNG, is in a table of its own, under the
// same id. The later layouts add to it (Migrations).
constexpr const char* PicturesTable =
    "CREATE TABLE pictures ("
    " id INTEGER PRIMARY KEY,"
    " made_at INTEGER NOT NULL,"
    " data_number TEXT NOT NULL,"
    " seed TEXT,"                  // "0x" and 16 hexadecimal digits; NULL: the data number's scene
    " lists TEXT NOT NULL,"        // every list's choice, one a line, as its code
    " switches INTEGER NOT NULL,"  // ground 1, ellipsoids 2, boxes 4
    " width INTEGER NOT NULL,"
    " height INTEGER NOT NULL,"
    " desktop_bmp TEXT,"
    " smooth_png TEXT,"
    " series_file TEXT,"
    " favourite INTEGER NOT NULL DEFAULT 0,"
    " drawing_seconds REAL NOT NULL DEFAULT 0);";
constexpr const char* ThumbnailsTable = "CREATE TABLE thumbnails (id INTEGER PRIMARY KEY, png BLOB NOT NULL);";
// The favourites-only listing, and a search, which reads the data numbers
// and not every picture's row.
constexpr const char* PicturesIndexes =
    "CREATE INDEX pictures_favourite ON pictures (favourite, id);"
    "CREATE INDEX pictures_data_number ON pictures (data_number);";

// The first layout, as every library began; each later one is the move from
// the one before, run in order on an older file, and from layout 4 on on a
// new one too. Layout 4 is made in code (MoveToCodes).
constexpr const char* Migrations[] = {
    // 1: the pictures.
    "CREATE TABLE pictures ("
    " id INTEGER PRIMARY KEY,"
    " made_at INTEGER NOT NULL,"
    " data_number TEXT NOT NULL,"
    " seed TEXT,"                  // "0x" and 16 hexadecimal digits; NULL: the data number's scene
    " lists TEXT NOT NULL,"        // every list's choice, one a line: its item text, its code from layout 4
    " switches INTEGER NOT NULL,"  // ground 1, ellipsoids 2, boxes 4
    " width INTEGER NOT NULL,"
    " height INTEGER NOT NULL,"
    " desktop_bmp TEXT,"
    " smooth_png TEXT,"
    " series_file TEXT,"
    " favourite INTEGER NOT NULL DEFAULT 0,"
    " thumbnail BLOB);",
    // 2: the drawing time, and an index for the favourites-only listing.
    ("ALTER TABLE pictures ADD COLUMN drawing_seconds REAL NOT NULL DEFAULT 0;"
     "CREATE INDEX pictures_favourite ON pictures (favourite, id);"),
    // 3: the data numbers on their own, so that a search reads them and not
    // every picture's thumbnail.
    "CREATE INDEX pictures_data_number ON pictures (data_number);",
    // 4: MoveToCodes.
    nullptr,
    // 5: each picture's place in the automatic series it was drawn in, 1 to
    // SeriesPictures; 0 for one drawn on its own, and for every picture
    // recorded before, whose place was not kept.
    "ALTER TABLE pictures ADD COLUMN series_place INTEGER NOT NULL DEFAULT 0;",
};
static_assert(std::size(Migrations) == Library::SchemaVersion);

// The columns of an entry, in the order ReadEntry reads them; a column that
// the file's layout does not have reads as its default. In the layouts
// before 4 the thumbnail is in the picture's row, before the drawing time,
// which a listing then leaves unread, as it does the thumbnail.
std::string EntryColumns(std::int64_t layout, bool withThumbnail) {
    std::string columns =
        "p.id, p.made_at, p.data_number, p.seed, p.lists, p.switches, p.width, p.height, p.desktop_bmp,"
        " p.smooth_png, p.series_file, p.favourite";
    columns += layout >= 4 || (withThumbnail && layout >= 2) ? ", p.drawing_seconds" : ", 0";
    columns += layout >= 5 ? ", p.series_place" : ", 0";
    if (withThumbnail) columns += layout >= 4 ? ", t.png" : ", p.thumbnail";
    return columns;
}

// SQLite's first 16 bytes.
constexpr std::string_view DatabaseHeader("SQLite format 3\0", 16);

bool DamagedCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A failure of SQLite, with its reason.
class SqlFailure : public LibraryFailure {
public:
    SqlFailure(sqlite3* db, int code, const std::string& what)
        : LibraryFailure(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code))), code_(code) {}
    bool Damaged() const { return DamagedCode(code_); }

private:
    int code_;
};

// The file is damaged: the writer sets it aside, a reader refuses it.
class DamagedFile : public LibraryFailure {
public:
    using LibraryFailure::LibraryFailure;
};

void Check(sqlite3* db, int code, const char* what) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) throw SqlFailure(db, code, what);
}

void Execute(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// One prepared statement, finalised however the scope is left.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr), "prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t value) {
        Check(db_, sqlite3_bind_int64(stmt_, i, value), "bind");
        return *this;
    }
    Statement& Bind(int i, double value) {
        Check(db_, sqlite3_bind_double(stmt_, i, value), "bind");
        return *this;
    }
    Statement& Bind(int i, std::string_view text) {
        Check(db_, sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
        return *this;
    }
    // A text, or NULL for an empty one.
    Statement& BindOrNull(int i, std::string_view text) {
        if (text.empty()) Check(db_, sqlite3_bind_null(stmt_, i), "bind");
        else Bind(i, text);
        return *this;
    }
    Statement& Bind(int i, const std::vector<std::uint8_t>& blob) {
        Check(db_, sqlite3_bind_blob64(stmt_, i, blob.data(), blob.size(), SQLITE_TRANSIENT), "bind");
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        const int code = sqlite3_step(stmt_);
        Check(db_, code, "step");
        return code == SQLITE_ROW;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                               : std::string();
    }
    std::vector<std::uint8_t> Blob(int column) const {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
        return bytes != nullptr ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(stmt_, column))
                                : std::vector<std::uint8_t>();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::int64_t Scalar(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    statement.Step();
    return statement.Int(0);
}

// A write transaction: begun under the write lock, rolled back unless
// committed before the scope is left.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Execute(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (db_ != nullptr) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Execute(db_, "COMMIT");
        db_ = nullptr;
    }

private:
    sqlite3* db_;
};

// The lists of a row as codes, for the move to layout 4; the row's own text
// when it holds no items (it then reads as a recipe that cannot be made).
void CodesFunction(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string_view lists(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
    const std::optional<std::string> codes = CodesOfItemTexts(lists);
    const std::string_view result = codes ? std::string_view(*codes) : lists;
    sqlite3_result_text64(context, result.data(), result.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// 4: each list's choice as its code, whatever language its item was shown
// in; the thumbnails in a table of their own, so that the pictures' rows are
// a few hundred bytes and a listing, a search or a new star reads and writes
// only those; and the file marked as a library of Tessaro's. The thumbnails
// move a thousand at a time, each batch deleted from the old table before
// the next is copied, so that the file does not grow by all of them.
void MoveToCodes(sqlite3* db) {
    Check(db,
          sqlite3_create_function(db, "tessaro_codes", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CodesFunction,
                                  nullptr, nullptr),
          "tessaro_codes");
    Execute(db,
            "DROP INDEX pictures_favourite;"
            "DROP INDEX pictures_data_number;"
            "ALTER TABLE pictures RENAME TO pictures_3;");
    Execute(db, PicturesTable);
    Execute(db,
            "INSERT INTO pictures (id, made_at, data_number, seed, lists, switches, width, height, desktop_bmp,"
            " smooth_png, series_file, favourite, drawing_seconds)"
            " SELECT id, made_at, data_number, seed, tessaro_codes(lists), switches, width, height, desktop_bmp,"
            " smooth_png, series_file, favourite, drawing_seconds FROM pictures_3;");
    Execute(db, ThumbnailsTable);
    for (;;) {
        Execute(db,
                "INSERT INTO thumbnails (id, png) SELECT id, thumbnail FROM pictures_3"
                " WHERE thumbnail IS NOT NULL ORDER BY id LIMIT 1000;");
        if (sqlite3_changes(db) == 0) break;
        Execute(db, "DELETE FROM pictures_3 WHERE id <= (SELECT max(id) FROM thumbnails);");
    }
    Execute(db, "DROP TABLE pictures_3;");
    Execute(db, PicturesIndexes);
    Execute(db, ("PRAGMA application_id = " + std::to_string(Library::ApplicationId)).c_str());
}

// Moves `path` (and its write-ahead log) aside under a name not taken yet:
// library.sqlite3.damaged-20261213-054800, then -2, -3, ... Returns the name.
std::string SetAside(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        // A hard link never replaces a file; the old name goes only after.
        // A symbolic link is moved itself, never what it leads to.
        if (::link(path.c_str(), name.c_str()) == 0) {
            ::unlink(path.c_str());
            const std::string wal = path + "-wal";
            if (::access(wal.c_str(), F_OK) == 0 && ::link(wal.c_str(), (name + "-wal").c_str()) == 0)
                ::unlink(wal.c_str());
            ::unlink((path + "-shm").c_str());
            return name;
        }
        if (errno != EEXIST) break;
    }
    throw LibraryFailure(path + ": damaged, and it could not be moved aside: " + std::strerror(errno));
}

// What lies at `path`, following symbolic links.
enum class FileState { Missing, Empty, Database, NotDatabase, NotRegular };

FileState StateOf(const std::string& path, std::string& reason) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return FileState::Missing;
        reason = std::strerror(errno);
        return FileState::NotRegular;
    }
    if (!S_ISREG(status.st_mode)) return FileState::NotRegular;
    if (status.st_size == 0) return FileState::Empty;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return FileState::NotRegular;
    }
    char header[16];
    const ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof header) && std::string_view(header, sizeof header) == DatabaseHeader
               ? FileState::Database
               : FileState::NotDatabase;
}

// The file as a URI, every byte that is not plainly a path's percent-encoded.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri;
}

LibraryEntry ReadEntry(const Statement& row, std::int64_t layout, bool withThumbnail) {
    LibraryEntry entry;
    entry.id = row.Int(0);
    entry.madeAt = row.Int(1);
    RecipeRow recipe;
    recipe.dataNumber = row.Text(2);
    if (!row.IsNull(3)) recipe.seed = row.Text(3);
    recipe.lists = row.Text(4);
    recipe.switches = row.Int(5);
    recipe.width = row.Int(6);
    recipe.height = row.Int(7);
    entry.recipe = RecipeOfRow(recipe, layout >= 4 ? StoredLists::Codes : StoredLists::ItemTexts, entry.unreadable);
    entry.desktopBmp = row.Text(8);
    entry.smoothPng = row.Text(9);
    entry.seriesFile = row.Text(10);
    entry.favourite = row.Int(11) != 0;
    entry.drawingSeconds = row.Real(12);
    // A place no series has is not known.
    const std::int64_t place = row.Int(13);
    entry.seriesPlace = place >= 1 && place <= SeriesPictures ? static_cast<int>(place) : 0;
    if (withThumbnail) entry.thumbnail = row.Blob(14);
    return entry;
}

}  // namespace

std::string DefaultLibraryPath() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/tessaro/library.sqlite3"; }

Library::Library(const std::string& path, Access access) : path_(path), access_(access) {
    try {
        if (access == Access::Write) OpenForWriting();
        else OpenForReading();
    } catch (...) {
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw;
    }
}

Library::~Library() { sqlite3_close_v2(db_); }

void Library::Refuse(const std::string& why) const { throw LibraryFailure(path_ + ": " + why); }

template <typename Work>
auto Library::NamingFile(Work work) const {
    try {
        return work();
    } catch (const SqlFailure& failure) {
        Refuse(failure.Damaged() ? std::string("damaged: ") + failure.what() : std::string(failure.what()));
    }
}

void Library::Connect(const std::string& name, int flags) {
    const int code = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close_v2(std::exchange(db_, nullptr));
        Refuse(reason);
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
}

std::int64_t Library::CheckedLayout() {
    try {
        // Reads the first page: a file that is not a database fails here.
        const std::int64_t tables = Scalar(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
        const bool pictures =
            Scalar(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'pictures'") == 1;
        const std::int64_t layout = Scalar(db_, "PRAGMA user_version");
        const std::int64_t application = Scalar(db_, "PRAGMA application_id");
        // No layout was ever numbered below 0: the number itself is damaged.
        if (layout < 0) throw DamagedFile(path_ + ": damaged: its layout number is " + std::to_string(layout));
        if (layout > SchemaVersion)
            Refuse("made by a newer Tessaro (layout " + std::to_string(layout) + "; this one reads up to " +
                   std::to_string(SchemaVersion) + ")");
        const bool ours = application == ApplicationId || (application == 0 && layout < 4);
        if (!ours || (layout == 0 && tables > 0) || (layout > 0 && !pictures))
            Refuse("not a Tessaro library but another program's database");
        return layout;
    } catch (const SqlFailure& failure) {
        if (failure.Damaged()) throw DamagedFile(path_ + ": damaged: " + failure.what());
        throw LibraryFailure(path_ + ": " + failure.what());
    }
}

void Library::OpenForWriting() {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) throw LibraryFailure(folder.string() + ": " + error.message());
    std::string reason;
    switch (StateOf(path_, reason)) {
        case FileState::NotRegular:
            Refuse(reason.empty() ? "not a regular file; the library must be a file of its own" : reason);
        case FileState::NotDatabase: setAsideAs_ = SetAside(path_); break;
        case FileState::Missing:
        case FileState::Empty:
        case FileState::Database: break;
    }
    Connect(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        layout_ = CheckedLayout();
    } catch (const DamagedFile&) {
        sqlite3_close_v2(std::exchange(db_, nullptr));
        setAsideAs_ = SetAside(path_);
        Connect(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        layout_ = CheckedLayout();
    }
    try {
        // The log lets the library window read while the recorder writes.
        std::string mode;
        {
            Statement journal(db_, "PRAGMA journal_mode = WAL");
            journal.Step();
            mode = journal.Text(0);
        }
        if (mode != "wal") Refuse("cannot keep a write-ahead log here (the journal mode stayed " + mode + ")");
        // With the log, a commit needs no flush of the file itself; a lost
        // last picture after a power cut is no loss worth a flush per picture.
        Execute(db_, "PRAGMA synchronous = NORMAL");
        sqlite3_busy_timeout(db_, OpeningBusyTimeoutMs);
        Migrate();
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
    } catch (const SqlFailure& failure) {
        Refuse(failure.what());
    }
}

void Library::Migrate() {
    // Under the write lock, so that two programs starting at once migrate once.
    Transaction transaction(db_);
    const std::int64_t from = CheckedLayout();
    std::int64_t layout = from;
    if (from == 0) {
        // A new library is made in layout 4 at once, and goes on from there
        // as an older file does.
        Execute(db_, PicturesTable);
        Execute(db_, ThumbnailsTable);
        Execute(db_, PicturesIndexes);
        Execute(db_, ("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
        layout = 4;
    }
    for (; layout < SchemaVersion; ++layout) {
        if (const char* move = Migrations[static_cast<std::size_t>(layout)]) Execute(db_, move);
        else MoveToCodes(db_);
    }
    if (from < SchemaVersion) Execute(db_, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
    transaction.Commit();
    layout_ = SchemaVersion;
}

void Library::OpenForReading() {
    std::string reason;
    switch (StateOf(path_, reason)) {
        case FileState::Missing: Refuse("there is no library");
        case FileState::NotRegular:
            Refuse(reason.empty() ? "not a regular file; the library must be a file of its own" : reason);
        case FileState::Empty: Refuse("empty; not a Tessaro library");
        case FileState::NotDatabase: Refuse("damaged: not an SQLite database");
        case FileState::Database: break;
    }
    // Without a write-ahead log beside it, the file holds every entry, and it
    // is read as it is: SQLite then makes no log or shared memory beside it,
    // and needs no right to. Where a log is (the desktop program has the
    // library open), it is read through the log.
    const bool logged = ::access((path_ + "-wal").c_str(), F_OK) == 0;
    Connect(FileUri(path_) + (logged ? "?mode=ro" : "?mode=ro&immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    try {
        layout_ = CheckedLayout();
    } catch (const DamagedFile& damaged) {
        throw LibraryFailure(damaged.what());
    }
    if (layout_ == 0) Refuse("not a Tessaro library: it holds no pictures");
}

namespace {

// Writes the entry under `id`, or under a new id when it is 0; returns the
// id. The library is in the layout of today: only its writer writes.
std::int64_t Insert(sqlite3* db, const LibraryEntry& entry, std::int64_t id) {
    Statement insert(db,
                     "INSERT INTO pictures (made_at, data_number, seed, lists, switches, width, height, "
                     "drawing_seconds, desktop_bmp, smooth_png, series_file, favourite, series_place, id) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    const RecipeRow row = RowOfRecipe(entry.recipe);
    insert.Bind(1, entry.madeAt).Bind(2, row.dataNumber).BindOrNull(3, row.seed.value_or(""));
    insert.Bind(4, row.lists).Bind(5, row.switches).Bind(6, row.width).Bind(7, row.height);
    insert.Bind(8, entry.drawingSeconds);
    insert.BindOrNull(9, entry.desktopBmp).BindOrNull(10, entry.smoothPng).BindOrNull(11, entry.seriesFile);
    insert.Bind(12, std::int64_t{entry.favourite ? 1 : 0});
    insert.Bind(13, std::int64_t{entry.seriesPlace});
    // NULL: SQLite gives the next id.
    if (id > 0) insert.Bind(14, id);
    insert.Step();
    id = sqlite3_last_insert_rowid(db);
    if (!entry.thumbnail.empty())
        Statement(db, "INSERT INTO thumbnails (id, png) VALUES (?1, ?2)").Bind(1, id).Bind(2, entry.thumbnail).Step();
    return id;
}

}  // namespace

std::int64_t Library::Record(const LibraryEntry& entry) {
    return NamingFile([&] {
        Transaction transaction(db_);
        const std::int64_t id = Insert(db_, entry, 0);
        transaction.Commit();
        return id;
    });
}

std::int64_t Library::PutBack(const LibraryEntry& entry) {
    return NamingFile([&] {
        Transaction transaction(db_);
        // SQLite gives a new entry one more than the largest id: once the
        // newest entry is deleted, the next picture recorded takes its id.
        Statement taken(db_, "SELECT count(*) FROM pictures WHERE id = ?1");
        taken.Bind(1, entry.id).Step();
        const std::int64_t id = Insert(db_, entry, entry.id > 0 && taken.Int(0) == 0 ? entry.id : 0);
        transaction.Commit();
        return id;
    });
}

void Library::SetSaved(std::int64_t id, SavedAs where, const std::string& path) {
    const char* column = where == SavedAs::DesktopBmp  ? "desktop_bmp"
                         : where == SavedAs::SmoothPng ? "smooth_png"
                                                       : "series_file";
    NamingFile([&] {
        Statement(db_, std::string("UPDATE pictures SET ") + column + " = ?1 WHERE id = ?2")
            .Bind(1, path)
            .Bind(2, id)
            .Step();
    });
}

void Library::SetFavourite(std::int64_t id, bool favourite) {
    NamingFile([&] {
        Statement(db_, "UPDATE pictures SET favourite = ?1 WHERE id = ?2")
            .Bind(1, std::int64_t{favourite ? 1 : 0})
            .Bind(2, id)
            .Step();
    });
}

void Library::Delete(std::int64_t id) {
    NamingFile([&] {
        Transaction transaction(db_);
        for (const char* table : {"pictures", "thumbnails"})
            Statement(db_, std::string("DELETE FROM ") + table + " WHERE id = ?1").Bind(1, id).Step();
        transaction.Commit();
    });
}

void Library::Clear() {
    NamingFile([&] {
        Transaction transaction(db_);
        Execute(db_, "DELETE FROM pictures; DELETE FROM thumbnails;");
        transaction.Commit();
    });
}

namespace {

// "WHERE ..." for the query and the page's end; its parameters are ?1 (the
// data number) and ?3 (the id the page starts below).
std::string Where(const LibraryQuery& query, std::int64_t layout) {
    std::string where = " WHERE p.id < ?3";
    if (query.favouritesOnly) where += " AND p.favourite = 1";
    // A part of a data number cannot be looked up: the search goes through
    // the data numbers' index, a few bytes an entry, rather than the table,
    // whose rows hold the thumbnails.
    if (!query.dataNumber.empty())
        where += std::string(" AND p.id IN (SELECT id FROM pictures") +
                 (layout >= 3 ? " INDEXED BY pictures_data_number" : "") + " WHERE instr(data_number, ?1) > 0)";
    return where;
}

// The pictures with their thumbnails: from layout 4 on from the table of
// their own, before in the picture's row.
std::string WithThumbnails(std::int64_t layout) {
    return layout >= 4 ? " FROM pictures p LEFT JOIN thumbnails t ON t.id = p.id" : " FROM pictures p";
}

void BindQuery(Statement& statement, const LibraryQuery& query, std::int64_t beforeId) {
    if (!query.dataNumber.empty()) statement.Bind(1, query.dataNumber);
    statement.Bind(3, beforeId > 0 ? beforeId : std::int64_t{INT64_MAX});
}

}  // namespace

std::vector<LibraryEntry> Library::Page(const LibraryQuery& query, std::int64_t beforeId, int limit,
                                        Thumbnails thumbnails) const {
    const bool whole = thumbnails == Thumbnails::Read;
    return NamingFile([&] {
        Statement select(db_, "SELECT " + EntryColumns(layout_, whole) +
                                  (whole ? WithThumbnails(layout_) : std::string(" FROM pictures p")) +
                                  Where(query, layout_) + " ORDER BY p.id DESC LIMIT ?2");
        BindQuery(select, query, beforeId);
        select.Bind(2, std::int64_t{limit});
        std::vector<LibraryEntry> entries;
        while (select.Step()) entries.push_back(ReadEntry(select, layout_, whole));
        return entries;
    });
}

std::int64_t Library::Count(const LibraryQuery& query) const {
    return NamingFile([&] {
        Statement count(db_, "SELECT count(*) FROM pictures p" + Where(query, layout_));
        BindQuery(count, query, 0);
        count.Step();
        return count.Int(0);
    });
}

std::optional<LibraryEntry> Library::Find(std::int64_t id) const {
    return NamingFile([&]() -> std::optional<LibraryEntry> {
        Statement select(db_, "SELECT " + EntryColumns(layout_, true) + WithThumbnails(layout_) + " WHERE p.id = ?1");
        select.Bind(1, id);
        if (!select.Step()) return std::nullopt;
        return ReadEntry(select, layout_, true);
    });
}

std::vector<std::uint8_t> Library::Thumbnail(std::int64_t id) const {
    return NamingFile([&] {
        Statement select(db_, layout_ >= 4 ? "SELECT png FROM thumbnails WHERE id = ?1"
                                           : "SELECT thumbnail FROM pictures WHERE id = ?1");
        select.Bind(1, id);
        return select.Step() ? select.Blob(0) : std::vector<std::uint8_t>();
    });
}

}  // namespace tessaro
