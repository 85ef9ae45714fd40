// One picture of the library as its rows hold it: the recipe that makes it
// again, when and how fast it was drawn, where it was saved, whether it is
// a favourite, and its thumbnail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/recipe.h"

namespace tessaro {

struct LibraryEntry {
    std::int64_t id = 0;      // given by the library; 0 before it is recorded
    std::int64_t madeAt = 0;  // milliseconds since 1970-01-01 00:00 UTC
    Recipe recipe;
    // Why the stored recipe cannot make the picture again (an unreadable
    // seed, a size out of range); empty when it can. `recipe` then holds
    // only what could be read, and must not be drawn.
    std::string unreadable;
    double drawingSeconds = 0;
    // Its place in the automatic series it was drawn in, 1 to
    // SeriesPictures; 0 when it was drawn on its own, or when that is not
    // known (a library of a Tessaro that did not keep it).
    int seriesPlace = 0;
    // Where the picture was saved; empty: not saved so.
    std::string desktopBmp;
    std::string smoothPng;
    std::string seriesFile;
    bool favourite = false;
    std::vector<std::uint8_t> thumbnail;  // a PNG file; empty when none, or not read

    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};

// The whole command line that makes the entry's picture again as a PNG,
// each argument quoted for a shell where it needs it:
// "tessaro-render --data=12 ... --format=png". Throws Failure, with the
// reason, for an entry that cannot be made again.
std::string EntryCommandLine(const LibraryEntry& entry);

// "2026-12-13 05:48" in the local time zone.
std::string EntryDate(std::int64_t madeAt);

}  // namespace tessaro
