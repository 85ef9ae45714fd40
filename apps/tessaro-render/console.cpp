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

Console::Console(bool quiet, std::string_view progress) : quiet_(quiet) {
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (progress == "always" || (progress == "auto" && !quiet)) {
        if (terminal) bar_.emplace(stderr);
        else lines_ = progress == "always";
    }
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
    // A step told twice (a term's picture tells its last row again) is
    // written once.
    if (lines_ && (picture_ != linePicture_ || done != lineDone_)) {
        std::fprintf(stderr, "%s\n", ProgressLine(picture_, pictures_, done, total).c_str());
        linePicture_ = picture_;
        lineDone_ = done;
    }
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
