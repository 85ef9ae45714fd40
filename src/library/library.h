// The picture library: every finished picture of the desktop program kept as
// the recipe that makes it again, with a thumbnail, in one SQLite file.
//
// The desktop program is the one writer: it makes the file, brings an older
// layout up to date and sets a damaged file aside. Everyone else only reads
// it (tessaro-render --library-list and --from library:ID), opening it
// read-only and leaving every byte of it and of its folder as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_entry.h"
#include "program/picture_log.h"
#include "scene/failure.h"

struct sqlite3;

namespace tessaro {

// Which entries a listing shows.
struct LibraryQuery {
    bool favouritesOnly = false;
    std::string dataNumber;  // not empty: only data numbers that contain it
};

// The library cannot be used: it could not be opened, read or written, or is
// not a library of this Tessaro. The message names the file. Nothing on
// disk is lost.
class LibraryFailure : public Failure {
public:
    using Failure::Failure;
};

// The library file of this user: $XDG_DATA_HOME/tessaro/library.sqlite3,
// or ~/.local/share/tessaro/library.sqlite3 when that is not set.
std::string DefaultLibraryPath();

class Library {
public:
    enum class Access {
        // The desktop program: opens the file, making it and its folder when
        // missing, and brings an older layout up to date. A damaged file (one
        // SQLite cannot read, or whose layout number is negative) is set
        // aside under a new name (SetAsideAs) and a new one started. Refused,
        // nothing touched: a file that is not regular (a device, a FIFO,
        // also through a symbolic link), another program's database, and a
        // library of a newer Tessaro.
        Write,
        // Everyone else: opens an existing file read-only, never making,
        // moving, migrating or writing anything; reads every layout so far.
        // A file that is missing, not regular, damaged, another program's or
        // of a newer Tessaro is refused. Needs no right to write.
        Read,
    };

    // Throws LibraryFailure, naming the file and saying why; so do all the
    // calls below.
    Library(const std::string& path, Access access);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Where a damaged file was moved to on opening; empty when none was.
    const std::string& SetAsideAs() const { return setAsideAs_; }

    // Adds the entry (its id is ignored) and returns the id it was given.
    std::int64_t Record(const LibraryEntry& entry);
    // Puts a deleted entry back as it was, thumbnail included, under its
    // own id; under a new one when a picture recorded since has taken that.
    // Returns the id it is under.
    std::int64_t PutBack(const LibraryEntry& entry);
    void SetSaved(std::int64_t id, SavedAs where, const std::string& path);
    void SetFavourite(std::int64_t id, bool favourite);
    void Delete(std::int64_t id);
    // Deletes every entry.
    void Clear();

    // Whether a page brings the thumbnails along: a listing that shows none
    // reads none, which keeps it fast however large the library. (In the
    // layouts before 4, whose rows hold the thumbnail, it leaves the drawing
    // time unread too.)
    enum class Thumbnails { Read, Skip };

    // Newest first, `limit` entries older than entry `beforeId` (every entry
    // when it is 0): the next page after one that ended with it, found
    // through the ids' order without counting through the entries before.
    std::vector<LibraryEntry> Page(const LibraryQuery& query, std::int64_t beforeId, int limit,
                                   Thumbnails thumbnails = Thumbnails::Read) const;
    std::int64_t Count(const LibraryQuery& query) const;
    std::optional<LibraryEntry> Find(std::int64_t id) const;
    // The entry's thumbnail, a PNG; empty when it has none or is not there.
    std::vector<std::uint8_t> Thumbnail(std::int64_t id) const;

    // The layout this program writes, PRAGMA user_version.
    static constexpr int SchemaVersion = 5;
    // PRAGMA application_id of a library from layout 4 on: "Tess".
    static constexpr std::int32_t ApplicationId = 0x54657373;

private:
    void OpenForWriting();
    void OpenForReading();
    void Connect(const std::string& name, int flags);
    // The layout number, after checking that the file is a library of this
    // Tessaro's or an empty database.
    std::int64_t CheckedLayout();
    void Migrate();
    [[noreturn]] void Refuse(const std::string& why) const;
    // Runs a statement's work; a failure of SQLite names the file.
    template <typename Work>
    auto NamingFile(Work work) const;

    std::string path_;
    Access access_;
    std::string setAsideAs_;
    std::int64_t layout_ = SchemaVersion;  // what the file holds, read as it is
    sqlite3* db_ = nullptr;
};

}  // namespace tessaro
