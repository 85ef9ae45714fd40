// The progress bar on a terminal, the share of a batch it shows, and the
// progress line for scripts.
#include "progress.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tessaro {

namespace {

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(double seconds) {
    // Negative seconds count as zero and the rest is rounded to whole seconds: 59.6 gives 1:00, 75
    // gives 1:15 and 3725 gives 1:02:05.
    const long total = std::lround(std::max(seconds, 0.0));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

// With no rows or no pictures the bar is shown full as {1, 1}. While pictures * total fits in an
// int the count is exact: picture 1 of 3 with 37 of 120 rows gives {1 * 120 + 37, 3 * 120} = {157,
// 360}.
BarCount BatchBarCount(std::int64_t picture, std::int64_t pictures, int done, int total) {
    if (total < 1 || pictures < 1) return {1, 1};
    // Compared by division: the product itself may not fit in 64 bits.
    if (pictures <= INT_MAX / total)
        return {static_cast<int>(picture * total + done), static_cast<int>(pictures * total)};
    constexpr int Whole = 1'000'000;
    // Only the last picture with all its rows done reaches Whole. Any earlier point is clamped to
    // at most Whole - 1, so the rounded fraction never shows a full bar too early.
    if (picture + 1 >= pictures && done >= total) return {Whole, Whole};
    const double fraction =
        (static_cast<double>(picture) + static_cast<double>(done) / total) / static_cast<double>(pictures);
    return {std::clamp(static_cast<int>(fraction * Whole), 0, Whole - 1), Whole};
}

std::string ProgressLine(std::int64_t picture, std::int64_t pictures, int done, int total) {
    return "progress picture=" + std::to_string(picture + 1) + "/" + std::to_string(pictures) +
           " rows=" + std::to_string(done) + "/" + std::to_string(total);
}

std::string ProgressBar::Line(int done, int total, double elapsedSeconds) {
    constexpr int width = 30;
    // A total of zero or less shows a full bar, and a done above total is clamped to 100%.
    const double fraction = total > 0 ? std::clamp(static_cast<double>(done) / total, 0.0, 1.0) : 1.0;
    const int filled = static_cast<int>(fraction * width);
    std::string line(1, '[');
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), ' ');
    line += ']';
    char percent[8];
    std::snprintf(percent, sizeof percent, "%4d%%", static_cast<int>(fraction * 100));
    line += percent;
    // The remaining time assumes the rate so far holds: 25% after 4 s leaves 4 * 0.75 / 0.25 = 12
    // s, shown as 0:12 left. With nothing done, no time is shown, since the fraction would be
    // zero.
    if (done >= total)
        line += "  " + Duration(elapsedSeconds) + " in all";
    else if (done > 0)
        line += "  " + Duration(elapsedSeconds * (1 - fraction) / fraction) + " left";
    return line;
}

void ProgressBar::Update(int done, int total) {
    const auto now = std::chrono::steady_clock::now();
    // A repeat of the last count also resets the start, not only a lower one.
    if (done <= lastDone_) start_ = now;
    lastDone_ = done;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Pad over what a longer previous line left behind.
    std::fprintf(out_, "\r%-60s", Line(done, total, elapsed).c_str());
    // The line stays open until done reaches total; the newline then ends it, so Clear leaves a
    // finished line alone.
    open_ = done < total;
    if (!open_) std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressBar::Clear() {
    if (!open_) return;
    // Sixty blanks cover the width Update pads its lines to. The second carriage return puts the
    // cursor back at the start, ready for the message.
    std::fprintf(out_, "\r%60s\r", "");
    std::fflush(out_);
    open_ = false;
}

}  // namespace tessaro
