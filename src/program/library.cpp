/*
 * Stores finished pictures as rows of one SQLite table and reads them back as LibraryEntry values,
 * then turns an entry into the settings, command line or re-drawn picture that reproduce it. A
 * Library opens the file, sets a damaged one aside, and brings the layout up to SchemaVersion
 * under a write lock. The local Statement wrapper binds parameters and reads columns. ReadEntry
 * maps each row by the column order of EntryColumns. Listing builds its WHERE from a LibraryQuery
 * whose search text is always ?1, which leaves ?2 and ?3 for the limit, offset or id bound.
 */
#include "program/library.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include <unistd.h>

#include "program/program_state.h"
#include "render/picture.h"
#include "render/picture_file.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

// How long a statement waits for another program's write to end.
constexpr int BusyTimeoutMs = 5000;

// The first layout, as every library began; each later version is the
// migration from the one before, run in order on an older file.
constexpr const char* Migrations[] = {
    // 1: the pictures.
    "CREATE TABLE pictures ("
    " id INTEGER PRIMARY KEY,"
    " made_at INTEGER NOT NULL,"
    " data_number TEXT NOT NULL,"
    " seed TEXT,"                // "0x" and 16 hexadecimal digits; NULL: the data number's scene
    " lists TEXT NOT NULL,"      // every list's selected item, one a line
    " switches INTEGER NOT NULL,"  // ground 1, ellipsoids 2, boxes 4
    " width INTEGER NOT NULL,"
    " height INTEGER NOT NULL,"
    " desktop_bmp TEXT,"
    " smooth_png TEXT,"
    " series_file TEXT,"
    " favourite INTEGER NOT NULL DEFAULT 0,"
    " thumbnail BLOB);",
    // 2: the drawing time, and an index for the favourites-only listing.
    "ALTER TABLE pictures ADD COLUMN drawing_seconds REAL NOT NULL DEFAULT 0;"
    "CREATE INDEX pictures_favourite ON pictures (favourite, id);",
    // 3: the data numbers on their own, so that a search reads them and not
    // every picture's thumbnail.
    "CREATE INDEX pictures_data_number ON pictures (data_number);",
};
// Migrations[v] takes a file from layout v to v+1, so a new layout means appending one string and
// raising SchemaVersion with it.
static_assert(std::size(Migrations) == Library::SchemaVersion);

// ReadEntry reads these by position, from 0 for id to 13 for thumbnail; reordering them here means
// reordering it.
constexpr const char* EntryColumns =
    "id, made_at, data_number, seed, lists, switches, width, height, drawing_seconds, desktop_bmp, smooth_png, "
    "series_file, favourite, thumbnail";

bool Damaged(int code) {
    // Extended result codes keep the primary code in the low byte, so every variant of a corrupt
    // file still counts as damaged.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A failure of the library with SQLite's reason; Damaged() tells a damaged
// file from one that cannot be used for now.
class SqlFailure : public LibraryFailure {
public:
    SqlFailure(sqlite3* db, int code, const std::string& what)
        : LibraryFailure(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code))), code_(code) {}
    bool Damaged() const { return tessaro::Damaged(code_); }

private:
    int code_;
};

void Check(sqlite3* db, int code, const char* what) {
    // SQLITE_ROW and SQLITE_DONE are the normal results of a step, so Step can pass its code here
    // like any other call.
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) throw SqlFailure(db, code, what);
}

// sqlite3_exec runs each statement of the string in turn, which lets one migration hold several;
// the SQL itself becomes the failure's text.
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
        // SQLITE_TRANSIENT has SQLite copy the bytes at once, so the view's characters need not
        // outlive the call.
        Check(db_, sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
        return *this;
    }
    Statement& BindNull(int i) {
        Check(db_, sqlite3_bind_null(stmt_, i), "bind");
        return *this;
    }
    Statement& Bind(int i, const std::vector<std::uint8_t>& blob) {
        Check(db_, sqlite3_bind_blob64(stmt_, i, blob.data(), blob.size(), SQLITE_TRANSIENT), "bind");
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        // A busy file is waited on for up to BusyTimeoutMs first; a failure throws, so false here
        // means SQLITE_DONE: no more rows.
        const int code = sqlite3_step(stmt_);
        Check(db_, code, "step");
        return code == SQLITE_ROW;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const { return sqlite3_column_double(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        // The text is fetched before its byte count, the order SQLite asks for. A NULL column
        // gives an empty string, which is how an unsaved path comes back.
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

// The lists go one a line, with no newline after the last: {"a","b","c"} gives "a\nb\nc".
std::string JoinLines(const std::array<std::string, ListCount>& lists) {
    std::string joined;
    for (std::size_t i = 0; i < lists.size(); ++i) (joined += i > 0 ? "\n" : "") += lists[i];
    return joined;
}

std::array<std::string, ListCount> SplitLines(std::string_view joined) {
    std::array<std::string, ListCount> lists;
    for (std::string& list : lists) {
        // find gives npos once no newline is left, and the min turns that into the rest of the
        // text; the min below keeps remove_prefix within it. With three lists, "a\nb" gives "a",
        // "b" and "".
        const std::size_t end = std::min(joined.find('\n'), joined.size());
        list = joined.substr(0, end);
        joined.remove_prefix(std::min(end + 1, joined.size()));
    }
    return lists;
}

std::optional<std::uint64_t> ParseSeedText(std::string_view text) {
    // The prefix is optional. An empty rest, a character that is not hexadecimal or a value past
    // 64 bits gives nothing.
    if (text.starts_with("0x")) text.remove_prefix(2);
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

LibraryEntry ReadEntry(const Statement& row) {
    LibraryEntry entry;
    entry.id = row.Int(0);
    entry.madeAt = row.Int(1);
    entry.dataNumber = row.Text(2);
    // A seed text that does not parse leaves the entry without a seed, the same as NULL.
    if (!row.IsNull(3)) entry.seed = ParseSeedText(row.Text(3));
    entry.lists = SplitLines(row.Text(4));
    const std::int64_t switches = row.Int(5);
    // The inverse of Record's bits: 5 gives ground and cubes on and spheres off.
    entry.switches = {(switches & 1) != 0, (switches & 2) != 0, (switches & 4) != 0};
    entry.window = {static_cast<int>(row.Int(6)), static_cast<int>(row.Int(7))};
    entry.drawingSeconds = row.Real(8);
    entry.desktopBmp = row.Text(9);
    entry.smoothPng = row.Text(10);
    entry.seriesFile = row.Text(11);
    entry.favourite = row.Int(12) != 0;
    entry.thumbnail = row.Blob(13);
    return entry;
}

// "WHERE ..." for the query; its parameter, when any, is ?1.
std::string Where(const LibraryQuery& query) {
    // The text starts with a space so that it follows "FROM pictures" directly; a default query
    // gives an empty string and lists every entry.
    std::string where;
    if (query.favouritesOnly) where = " WHERE favourite = 1";
    // A part of a data number cannot be looked up: the search goes through
    // the data numbers' index, a few bytes an entry, rather than the table,
    // whose rows hold the thumbnails.
    if (!query.dataNumber.empty())
        where += (where.empty() ? " WHERE" : " AND") +
                 std::string(" id IN (SELECT id FROM pictures INDEXED BY pictures_data_number"
                             " WHERE instr(data_number, ?1) > 0)");
    return where;
}

void BindQuery(Statement& statement, const LibraryQuery& query) {
    // Only ?1 is bound here. Numbered parameters keep their numbers whether or not ?1 is in the
    // SQL, so the callers bind ?2 and ?3 the same way in either case.
    if (!query.dataNumber.empty()) statement.Bind(1, query.dataNumber);
}

// Moves `path` (and its write-ahead log) aside under a name not taken yet:
// library.sqlite3.damaged-20261213-054800, then -2, -3, ... Returns the name.
std::string SetAside(const std::string& path) {
    // The stamp is local time to the second, so two damaged files within one second fall to the
    // numbered names.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    // link fails with EEXIST while a name is taken, so the loop moves on from base to base-2 and
    // up to base-999. Any other error, or running out of names, ends in the throw below.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        // A hard link never replaces a file; the old name goes only after.
        if (::link(path.c_str(), name.c_str()) == 0) {
            ::unlink(path.c_str());
            // The log holds committed pages not yet in the file, so it moves with it; the
            // shared-memory file is only the log's index and is removed.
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

}  // namespace

std::string DefaultLibraryPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative XDG_DATA_HOME is invalid and is ignored.
    if (data != nullptr && data[0] == '/') {
        folder = data;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    return folder + "/tessaro/library.sqlite3";
}

Library::Library(const std::string& path) : path_(path) {
    try {
        // Only a damaged file is set aside, and only once: a failure of the fresh file, or any
        // other failure, goes to the outer handler.
        try {
            Open();
        } catch (const SqlFailure& failure) {
            if (!failure.Damaged()) throw;
            // The damaged file's connection is closed before its name is moved and the same path
            // is opened anew.
            sqlite3_close_v2(std::exchange(db_, nullptr));
            setAsideAs_ = SetAside(path_);
            Open();
        }
    } catch (...) {
        // A constructor that throws runs no destructor, so the handle is closed here; exchange
        // leaves db_ null, which sqlite3_close_v2 accepts.
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw;
    }
}

Library::~Library() { sqlite3_close_v2(db_); }

void Library::Open() {
    // A bare file name has an empty parent, and the file then opens in the current folder without
    // any folder being made.
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) throw LibraryFailure(folder.string() + ": " + error.message());
    // sqlite3_open_v2 can leave a handle even when it fails; that handle holds the reason and must
    // still be closed.
    const int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw LibraryFailure(path_ + ": " + reason);
    }
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    // Reads the first page: a file that is not a library fails here. One
    // that a newer Tessaro made is left as it is, in its own journal mode.
    Statement(db_, "SELECT count(*) FROM sqlite_master").Step();
    // This check takes no lock; Migrate checks again under one, because another program may write
    // in between.
    if (const std::int64_t version = UserVersion(); version > SchemaVersion)
        throw LibraryFailure(path_ + ": made by a newer Tessaro (layout " + std::to_string(version) + ")");
    // WAL mode is kept in the file, so after the first opening this only confirms it; readers then
    // do not wait for the writer.
    Execute(db_, "PRAGMA journal_mode = WAL");
    // With the log, a commit needs no flush of the file itself; a lost
    // last picture after a power cut is no loss worth a flush per picture.
    Execute(db_, "PRAGMA synchronous = NORMAL");
    Migrate();
}

std::int64_t Library::UserVersion() const {
    Statement version(db_, "PRAGMA user_version");
    version.Step();
    return version.Int(0);
}

void Library::Migrate() {
    // Under the write lock, so that two programs starting at once migrate once.
    Execute(db_, "BEGIN IMMEDIATE");
    try {
        // This is read again inside the transaction, so a program that waited for the lock finds
        // the layout already current and runs nothing. From 1, Migrations[1] and [2] run and
        // user_version becomes 3.
        const std::int64_t from = UserVersion();
        if (from > SchemaVersion)
            throw LibraryFailure(path_ + ": made by a newer Tessaro (layout " + std::to_string(from) + ")");
        for (std::int64_t v = from; v < SchemaVersion; ++v) Execute(db_, Migrations[v]);
        if (from < SchemaVersion)
            Execute(db_, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
        Execute(db_, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored so that the first failure is the one that
        // propagates.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t Library::Record(const LibraryEntry& entry) {
    Statement insert(db_,
                     "INSERT INTO pictures (made_at, data_number, seed, lists, switches, width, height, "
                     "drawing_seconds, desktop_bmp, smooth_png, series_file, favourite, thumbnail) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.Bind(1, entry.madeAt).Bind(2, entry.dataNumber);
    if (entry.seed) insert.Bind(3, SeedText(*entry.seed));
    else insert.BindNull(3);
    const ObjectSwitches& s = entry.switches;
    // One bit per switch, as in the table: ground and cubes on give 1 | 4 = 5.
    insert.Bind(4, JoinLines(entry.lists))
        .Bind(5, std::int64_t{(s.ground ? 1 : 0) | (s.spheres ? 2 : 0) | (s.cubes ? 4 : 0)})
        .Bind(6, std::int64_t{entry.window.width})
        .Bind(7, std::int64_t{entry.window.height})
        .Bind(8, entry.drawingSeconds);
    const std::string* saved[] = {&entry.desktopBmp, &entry.smoothPng, &entry.seriesFile};
    for (int i = 0; i < 3; ++i) {
        // An empty path is stored as NULL, and Text reads NULL back as empty, so the entry
        // survives the round trip.
        if (saved[i]->empty()) insert.BindNull(9 + i);
        else insert.Bind(9 + i, *saved[i]);
    }
    insert.Bind(12, std::int64_t{entry.favourite ? 1 : 0}).Bind(13, entry.thumbnail);
    insert.Step();
    // This is the last insert of this connection, so another program inserting at the same moment
    // does not change it.
    return sqlite3_last_insert_rowid(db_);
}

void Library::SetSaved(std::int64_t id, SavedAs where, const std::string& path) {
    // The column is picked from fixed names because a column name cannot be a bound parameter;
    // only the path and the id are bound.
    const char* column = where == SavedAs::DesktopBmp   ? "desktop_bmp"
                         : where == SavedAs::SmoothPng ? "smooth_png"
                                                       : "series_file";
    // An id that no longer exists updates no row and raises nothing.
    Statement(db_, std::string("UPDATE pictures SET ") + column + " = ?1 WHERE id = ?2").Bind(1, path).Bind(2, id).Step();
}

void Library::SetFavourite(std::int64_t id, bool favourite) {
    Statement(db_, "UPDATE pictures SET favourite = ?1 WHERE id = ?2")
        .Bind(1, std::int64_t{favourite ? 1 : 0})
        .Bind(2, id)
        .Step();
}

void Library::Delete(std::int64_t id) { Statement(db_, "DELETE FROM pictures WHERE id = ?1").Bind(1, id).Step(); }

void Library::Clear() { Execute(db_, "DELETE FROM pictures"); }

std::vector<LibraryEntry> Library::List(const LibraryQuery& query, int limit, std::int64_t offset) const {
    // The offset still reads and skips every earlier matching row, which is the cost ListBefore
    // avoids.
    Statement select(db_, std::string("SELECT ") + EntryColumns + " FROM pictures" + Where(query) +
                              " ORDER BY id DESC LIMIT ?2 OFFSET ?3");
    BindQuery(select, query);
    select.Bind(2, std::int64_t{limit}).Bind(3, offset);
    std::vector<LibraryEntry> entries;
    while (select.Step()) entries.push_back(ReadEntry(select));
    return entries;
}

std::vector<LibraryEntry> Library::ListBefore(const LibraryQuery& query, std::int64_t beforeId, int limit) const {
    const std::string where = Where(query);
    // A page that ended at id 40, with limit 20, is followed by the next twenty matching ids below
    // 40, whatever was deleted in between.
    Statement select(db_, std::string("SELECT ") + EntryColumns + " FROM pictures" + where +
                              (where.empty() ? " WHERE" : " AND") + " id < ?3 ORDER BY id DESC LIMIT ?2");
    BindQuery(select, query);
    select.Bind(2, std::int64_t{limit}).Bind(3, beforeId);
    std::vector<LibraryEntry> entries;
    while (select.Step()) entries.push_back(ReadEntry(select));
    return entries;
}

std::int64_t Library::Count(const LibraryQuery& query) const {
    Statement count(db_, "SELECT count(*) FROM pictures" + Where(query));
    BindQuery(count, query);
    count.Step();
    return count.Int(0);
}

std::optional<LibraryEntry> Library::Find(std::int64_t id) const {
    Statement select(db_, std::string("SELECT ") + EntryColumns + " FROM pictures WHERE id = ?1");
    select.Bind(1, id);
    if (!select.Step()) return std::nullopt;
    return ReadEntry(select);
}

Image Thumbnail(const Image& picture) {
    // An empty picture gives an empty image rather than a division by zero below.
    if (picture.Empty()) return {};
    const int longer = std::max(picture.Width(), picture.Height());
    // box is the side of the square that is averaged into one thumbnail pixel, the ceiling of
    // longer / ThumbnailSide. A 1920x1080 picture gives (1920 + 255) / 256 = 8, so the thumbnail
    // is 240x135.
    const int box = (longer + ThumbnailSide - 1) / ThumbnailSide;
    // The max keeps a thin picture at least one pixel across. A 3x1000 picture gives box 4 and
    // width 1, and the min in the loops then cuts that box at the picture's edge.
    const int width = std::max(1, picture.Width() / box);
    const int height = std::max(1, picture.Height() / box);
    Image thumbnail(width, height);
    std::uint32_t* out = thumbnail.WritablePixels();
    // Three running sums, one per colour byte, for each thumbnail column of the current band of
    // rows; they are reset for each band.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
    for (int ty = 0; ty < height; ++ty) {
        std::fill(sums.begin(), sums.end(), 0);
        int rows = 0;
        for (int y = ty * box; y < std::min(picture.Height(), (ty + 1) * box); ++y, ++rows) {
            const std::uint32_t* row = picture.Row(y);
            for (int tx = 0; tx < width; ++tx) {
                std::uint32_t* sum = sums.data() + 3 * static_cast<std::size_t>(tx);
                for (int x = tx * box; x < std::min(picture.Width(), (tx + 1) * box); ++x) {
                    const std::uint32_t c = row[x];
                    // Only the three low bytes are summed, so the thumbnail's top byte stays 0.
                    sum[0] += c & 0xff;
                    sum[1] += (c >> 8) & 0xff;
                    sum[2] += (c >> 16) & 0xff;
                }
            }
        }
        for (int tx = 0; tx < width; ++tx) {
            // rows and columns count only the pixels actually read, so a box cut by the edge is
            // averaged over its own size.
            const int columns = std::min(picture.Width(), (tx + 1) * box) - tx * box;
            const std::uint32_t n = static_cast<std::uint32_t>(rows * columns);
            // Adding half of n rounds to the nearest value: a sum of 10 over 4 pixels gives 3, not
            // 2.
            auto mean = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
            const std::uint32_t* sum = sums.data() + 3 * static_cast<std::size_t>(tx);
            out[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) + static_cast<std::size_t>(tx)] =
                mean(sum[0]) | mean(sum[1]) << 8 | mean(sum[2]) << 16;
        }
    }
    return thumbnail;
}

std::vector<std::uint8_t> ThumbnailPng(const Image& picture) {
    if (picture.Empty()) return {};
    return EncodePng(Thumbnail(picture));
}

Settings SettingsOfEntry(const LibraryEntry& entry) {
    Settings settings;
    settings.dataNumber = entry.dataNumber;
    // Each stored item is looked up by its text among the list's current items; the first one not
    // found stops everything with a Failure.
    for (int list = 0; list < ListCount; ++list)
        if (!settings.lists[static_cast<std::size_t>(list)].SelectText(entry.lists[static_cast<std::size_t>(list)]))
            throw Failure(std::string(ListName(list)) + ": \"" + entry.lists[static_cast<std::size_t>(list)] +
                          "\" is no longer offered");
    settings.switches = entry.switches;
    return settings;
}

std::vector<std::string> EntryArguments(const LibraryEntry& entry, int samples) {
    std::vector<std::string> args;
    for (const PictureText& text : SettingsTexts(SettingsOfEntry(entry), entry.window, samples, entry.seed)) {
        // The switches are on unless said otherwise.
        if (text.keyword == "ground" || text.keyword == "ellipsoids" || text.keyword == "boxes") {
            if (text.text == "off")
                args.push_back(text.keyword == "ground" ? "--no-ground"
                               : text.keyword == "ellipsoids" ? "--no-spheres"
                                                              : "--no-cubes");
            continue;
        }
        // Each other text becomes one argument with no quoting here; EntryCommandLine adds the
        // quoting.
        args.push_back("--" + text.keyword + "=" + text.text);
    }
    return args;
}

namespace {

std::string ShellQuoted(const std::string& arg) {
    // Arguments made only of these characters need no quotes in a POSIX shell; an empty one does,
    // or it would vanish.
    const bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("-_=.,/:+@%", c) != nullptr;
    });
    if (plain) return arg;
    std::string quoted = "'";
    // Inside single quotes nothing is special but the quote itself, which is closed, escaped and
    // reopened: it's becomes 'it'\''s'.
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string EntryCommandLine(const LibraryEntry& entry) {
    std::string line = "tessaro-render";
    for (const std::string& arg : EntryArguments(entry)) {
        line += ' ';
        line += ShellQuoted(arg);
    }
    return line + " --format=png";
}

std::optional<Image> RemakeEntry(const LibraryEntry& entry, PixelSize window, int samples, int threads,
                                 std::stop_token stop, const std::function<void(int done, int total)>& progress) {
    // The steps of the start command, then a seed's scene as a series draws it.
    const Settings settings = SettingsOfEntry(entry);
    // The random source is seeded from the data number before any scene is built, in the same
    // order that CurrentRecipe follows, so the same settings give the same scene.
    RandomSource random;
    ReseedFromDataNumber(random, settings.dataNumber);
    const RenderSettings renderSettings = ReadRenderSettings(settings);
    const ViewBasis view = SetUpView(ReadViewParameters(settings), static_cast<float>(window.width), renderSettings);
    Scene scene;
    BuildScene(ReadSceneParameters(settings), random, scene);
    if (entry.seed) {
        random.ReseedFromSeed(*entry.seed);
        // A series picture builds the scene a second time, from the seed, into the same Scene,
        // after the data number's build has used the source.
        BuildScene(ReadSceneParameters(settings), random, scene);
    }
    const WalkLayout layout = LayoutFor(window.width, window.height, renderSettings.qualityStep);
    // These are the rows that progress counts: every row in a fine layout, otherwise one per step
    // of rows, rounded up. A height of 1080 with step 4 gives 270.
    const int rows = layout.fine ? layout.height : (layout.height + layout.step - 1) / layout.step;
    struct Stopped {};
    // The rows end on several threads; the progress hears of them one at a time.
    std::mutex progressLock;
    int done = 0;
    try {
        return RenderSampledPicture(scene, view, settings.switches, layout, samples, threads, [&] {
            // Throwing from the row callback leaves the drawing, and the catch below turns that
            // into an empty result.
            if (stop.stop_requested()) throw Stopped{};
            if (!progress) return;
            const std::lock_guard lock(progressLock);
            // done is counted under the lock too, so each count reaches progress once and in
            // order.
            progress(++done, rows);
        });
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

std::vector<PictureText> RemadeTexts(const LibraryEntry& entry, PixelSize window, int samples) {
    // "Software" comes first, then the same settings texts EntryArguments is built from, at the
    // new size and samples.
    std::vector<PictureText> texts{{"Software", std::string(TitleCaption)}};
    for (PictureText& text : SettingsTexts(SettingsOfEntry(entry), window, samples, entry.seed))
        texts.push_back(std::move(text));
    return texts;
}

std::string EntryDate(std::int64_t madeAt) {
    // madeAt is in milliseconds; the fraction of a second is dropped.
    const std::time_t seconds = madeAt / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace tessaro
