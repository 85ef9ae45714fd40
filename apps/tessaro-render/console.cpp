// The renderer's messages and progress bar on standard error.
#include "console.h"

#include <unistd.h>

#include <cstdio>

#include "interrupt.h"
#include "scene/conversions.h"
#include "version.h"

namespace tessaro {

void PrintError(const std::string& message) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(ProgramName.size()), ProgramName.data(),
                 PrintableText(message).c_str());
}

Console::Console(bool quiet) : quiet_(quiet) {
    if (!quiet && ::isatty(STDERR_FILENO)) bar_.emplace(stderr);
}

void Console::Say(const std::string& line) {
    if (quiet_) return;
    if (bar_) bar_->Clear();
    std::fprintf(stderr, "%s\n", PrintableText(line).c_str());
}

void Console::Error(const std::string& message) {
    if (bar_) bar_->Clear();
    PrintError(message);
}

void Console::BeginPicture(std::int64_t k, std::int64_t n) {
    picture_ = k;
    pictures_ = n;
}

void Console::Progress(int done, int total) {
    if (rowsPainted) rowsPainted(done, total);
    if (!bar_) return;
    const BarCount count = BatchBarCount(picture_, pictures_, done, total);
    // A long batch counted in millionths moves the bar only now and then.
    if (count == lastShown_) return;
    lastShown_ = count;
    bar_->Update(count.done, count.total);
    SetProgressLineOpen(bar_->Open());
}

void Console::EndProgress() {
    if (bar_) bar_->Clear();
    SetProgressLineOpen(false);
}

}  // namespace tessaro
