// --library-list and --from library:ID over a library opened read-only.
#include "library_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "console.h"
#include "library/library.h"
#include "run_failures.h"
#include "scene/conversions.h"
#include "scene/json_writer.h"
#include "scene/random_source.h"

namespace tessaro {

namespace {

// Whether nothing at all is at `path`, not even a link: there is no library.
bool NoFileAt(const std::string& path) {
    // lstat is used rather than stat, so a dangling link counts as something being there. Only
    // ENOENT means there is no library; any other failure (EACCES, for example) returns false, so
    // the library is opened anyway and the reason can be reported.
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

// The third column holds the seed when the recipe has one, and otherwise the data number. Both
// that value and the command go through PrintableText, so a tab or line feed inside them cannot
// break the line apart.
std::string LibraryLine(const LibraryEntry& entry) {
    const Recipe& recipe = entry.recipe;
    const std::string command =
        entry.unreadable.empty() ? EntryCommandLine(entry) : "(cannot be made again: " + entry.unreadable + ")";
    return std::to_string(entry.id) + "\t" + EntryDate(entry.madeAt) + "\t" +
           PrintableText(recipe.seed ? SeedText(*recipe.seed) : recipe.dataNumber) + "\t" +
           (entry.favourite ? "*" : "") + "\t" + PrintableText(command) + "\n";
}

std::string LibraryJsonLine(const LibraryEntry& entry) {
    const Recipe& recipe = entry.recipe;
    JsonWriter json;
    // The data number is always written, even for a seed's picture. Exactly one of "command" and
    // "unreadable" follows.
    json.BeginObject().Key("id").Whole(entry.id).Key("date").String(EntryDate(entry.madeAt));
    json.Key("data").String(recipe.dataNumber);
    if (recipe.seed) json.Key("seed").String(SeedText(*recipe.seed));
    json.Key("favourite").Bool(entry.favourite);
    if (entry.unreadable.empty()) json.Key("command").String(EntryCommandLine(entry));
    else json.Key("unreadable").String(entry.unreadable);
    return json.EndObject().Take();
}

int ListLibrary(const std::string& path, ListingForm form, std::FILE* out, int pageSize) {
    // A missing library lists nothing and still returns 0.
    if (NoFileAt(path)) return 0;
    try {
        const Library library(path, Library::Access::Read);
        const LibraryQuery query{form.favouritesOnly, ""};
        // Page by page through the ids, the thumbnails left unread.
        for (std::int64_t before = 0;;) {
            const std::vector<LibraryEntry> entries = library.Page(query, before, pageSize, Library::Thumbnails::Skip);
            for (const LibraryEntry& entry : entries)
                std::fputs((form.json ? LibraryJsonLine(entry) : LibraryLine(entry)).c_str(), out);
            if (entries.size() < static_cast<std::size_t>(pageSize)) break;
            before = entries.back().id;
        }
    } catch (const LibraryFailure& failure) {
        PrintError(failure.what());
        return 1;
    }
    return 0;
}

Recipe LibraryEntryRecipe(const std::string& path, std::string_view idText) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // Rejects "", "+3" and " 3" (from_chars takes no sign or blanks), "12x" (the end check), "0"
    // and "-4" (below 1), and ids too large for int64 (out of range).
    if (idText.empty() || error != std::errc() || end != idText.data() + idText.size() || id < 1)
        throw UsageFailure("not an entry's id: " + std::string(idText));
    // A missing library is a usage error, like a missing entry.
    if (NoFileAt(path)) throw UsageFailure("there is no library at " + path);
    const Library library(path, Library::Access::Read);
    const std::optional<LibraryEntry> entry = library.Find(id);
    if (!entry) throw UsageFailure("the library has no entry " + std::string(idText));
    if (!entry->unreadable.empty())
        throw UsageFailure("entry " + std::string(idText) + " cannot be made again: " + entry->unreadable);
    return entry->recipe;
}

}  // namespace tessaro
