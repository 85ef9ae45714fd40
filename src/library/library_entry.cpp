/*
 * Turns a library entry into the render command that remakes its picture as a PNG, and its
 * creation time into a local date text.
 */
#include "library/library_entry.h"

#include <ctime>

#include "program/command_line.h"
#include "scene/failure.h"

namespace tessaro {

std::string EntryCommandLine(const LibraryEntry& entry) {
    if (!entry.unreadable.empty()) throw Failure(entry.unreadable);
    const std::string format[] = {"--format=png"};
    return CommandLine(entry.recipe, format);
}

std::string EntryDate(std::int64_t madeAt) {
    // Milliseconds become whole seconds by truncation, so 1500 gives second 1.
    const std::time_t seconds = madeAt / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace tessaro
