// The picture library: every finished picture kept as the recipe that makes
// it again (data number or series seed, the lists, the switches, the window
// size) with a small thumbnail, in one SQLite file that two running programs
// can share.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

#include "program/settings.h"
#include "render/image.h"
#include "render/picture_file.h"
#include "render/window_size.h"
#include "scene/failure.h"
#include "scene/scene_tables.h"

struct sqlite3;

namespace tessaro {

// The longest side of a thumbnail, in pixels.
inline constexpr int ThumbnailSide = 256;

// The places a picture of the library was saved to.
enum class SavedAs { DesktopBmp, SmoothPng, SeriesFile };

struct LibraryEntry {
    std::int64_t id = 0;      // given by the library; 0 before it is recorded
    std::int64_t madeAt = 0;  // milliseconds since 1970-01-01 00:00 UTC
    std::string dataNumber;   // as typed
    std::optional<std::uint64_t> seed;  // a later picture of a series: its scene's seed
    std::array<std::string, ListCount> lists;  // the selected item's text of every list
    ObjectSwitches switches;
    PixelSize window;
    double drawingSeconds = 0;
    // Where the picture was saved; empty: not saved so.
    std::string desktopBmp;
    std::string smoothPng;
    std::string seriesFile;
    bool favourite = false;
    std::vector<std::uint8_t> thumbnail;  // a PNG file

    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// Which entries a listing shows.
struct LibraryQuery {
    bool favouritesOnly = false;
    std::string dataNumber;  // not empty: only data numbers that contain it
};

// The library cannot be used: it could not be opened, read or written. The
// caller turns recording off; nothing on disk is lost.
class LibraryFailure : public Failure {
public:
    using Failure::Failure;
};

// The library file of this user: $XDG_DATA_HOME/tessaro/library.sqlite3,
// or ~/.local/share/tessaro/library.sqlite3 when that is not set.
std::string DefaultLibraryPath();

// One connection to a library file. Every call is a statement or a short
// transaction of its own; other connections (another running program) see
// it at once and wait for each other up to a few seconds.
class Library {
public:
    // Opens the file, making it and its folder when missing, and brings an
    // older layout up to date. A file that is not a library or is damaged
    // is set aside under a new name (SetAsideAs) and a new one is started.
    // Throws LibraryFailure when it cannot be opened or written (a read-only
    // folder), or when a newer Tessaro made it.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Where a damaged file was moved to on opening; empty when none was.
    const std::string& SetAsideAs() const { return setAsideAs_; }

    // Adds the entry (its id is ignored) and returns the id it was given.
    std::int64_t Record(const LibraryEntry& entry);
    void SetSaved(std::int64_t id, SavedAs where, const std::string& path);
    void SetFavourite(std::int64_t id, bool favourite);
    void Delete(std::int64_t id);
    // Deletes every entry.
    void Clear();

    // Newest first, `limit` entries from the `offset`-th (counted from 0).
    std::vector<LibraryEntry> List(const LibraryQuery& query, int limit, std::int64_t offset) const;
    // Newest first, `limit` entries older than entry `beforeId`: the next
    // page after one that ended with it, found without counting through
    // the entries before (as an offset does).
    std::vector<LibraryEntry> ListBefore(const LibraryQuery& query, std::int64_t beforeId, int limit) const;
    std::int64_t Count(const LibraryQuery& query) const;
    std::optional<LibraryEntry> Find(std::int64_t id) const;

    // The layout this program writes, PRAGMA user_version.
    static constexpr int SchemaVersion = 3;

private:
    void Open();
    void Migrate();
    std::int64_t UserVersion() const;

    std::string path_;
    std::string setAsideAs_;
    sqlite3* db_ = nullptr;
};

// A thumbnail of the picture as a PNG: averaged over square boxes so that
// its longer side is at most ThumbnailSide pixels.
std::vector<std::uint8_t> ThumbnailPng(const Image& picture);
Image Thumbnail(const Image& picture);

// The entry's settings: its data number, every list's item, its switches.
// Throws Failure naming the list when an item is no longer offered.
Settings SettingsOfEntry(const LibraryEntry& entry);

// The options of tessaro-render that make the entry's picture again, each
// as "--name=value", with `samples` samples per axis.
std::vector<std::string> EntryArguments(const LibraryEntry& entry, int samples = 1);

// The whole command line, each argument quoted for a POSIX shell where it
// needs it: "tessaro-render --data=12 ... --out=tessaro-12.png".
std::string EntryCommandLine(const LibraryEntry& entry);

// The entry's picture drawn again at the size `window`, each traced pixel
// the average of samples x samples traces: what tessaro-render draws with
// the entry's options and --window, --samples. The picture is traced on
// `threads` threads (0: one per core); `progress(done, total)` is called
// on them after each row, one call at a time. Nothing comes back when `stop` was requested
// before the end. Throws Failure when the settings no longer make a scene.
std::optional<Image> RemakeEntry(const LibraryEntry& entry, PixelSize window, int samples, int threads,
                                 std::stop_token stop, const std::function<void(int done, int total)>& progress);

// The texts of a re-made picture's PNG file: the program and the settings
// that make it again.
std::vector<PictureText> RemadeTexts(const LibraryEntry& entry, PixelSize window, int samples);

// "2026-12-13 05:48" in the local time zone.
std::string EntryDate(std::int64_t madeAt);

}  // namespace tessaro
