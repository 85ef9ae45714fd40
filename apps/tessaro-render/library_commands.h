// The desktop program's picture library as the renderer reads it:
// --library-list and --from library:ID. The library is opened read-only;
// nothing of it or of its folder is made, moved, brought up to date or
// written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "library/library_entry.h"

namespace tessaro {

// What --from takes before an entry's id: "library:12".
inline constexpr std::string_view LibraryPrefix = "library:";

// How many entries --library-list reads at a time.
inline constexpr int LibraryPageSize = 500;

// The line --library-list prints for an entry: id, date, data number (or
// seed), "*" for a favourite, and the command line that makes the picture
// again, or "(cannot be made again: <reason>)"; tab-separated, ending in a
// line feed, control characters shown as \xNN.
std::string LibraryLine(const LibraryEntry& entry);

// The line --library-list --json prints for an entry: one JSON object with
// the fields of LibraryLine, {"id":12,"date":"...","data":"4711",
// "favourite":false,"command":"tessaro-render ..."}; "seed" after "data" for
// a picture drawn from a seed, and "unreadable" with the reason in place of
// "command" for one that cannot be made again. Ends in a line feed.
std::string LibraryJsonLine(const LibraryEntry& entry);

struct ListingForm {
    bool favouritesOnly = false;
    bool json = false;  // LibraryJsonLine instead of LibraryLine
};

// Prints the line of every entry of the library at `path` to `out`, newest
// first, `pageSize` entries read at a time; only the favourites when asked.
// Nothing at `path` lists nothing. Returns 0; or 1 after printing
// "tessaro-render: <path>: <why>" when the library cannot be read (damaged,
// another program's, of a newer Tessaro, not a file).
int ListLibrary(const std::string& path, ListingForm form, std::FILE* out, int pageSize = LibraryPageSize);

// The recipe of entry `idText` of the library at `path`. Throws UsageFailure
// for a text that is not an entry's id, an entry that is not there (nor the
// library), and one that cannot be made again; LibraryFailure, naming the
// path, for a library that cannot be read.
Recipe LibraryEntryRecipe(const std::string& path, std::string_view idText);

}  // namespace tessaro
