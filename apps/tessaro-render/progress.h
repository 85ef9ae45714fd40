// A one-line progress bar with percent and remaining time, redrawn in place
// on a terminal; and the line a script reads instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessaro {

// Where a batch stands as counts the bar can show: `done` of the `total`
// rows of picture `picture` (from 0) of `pictures`, each picture an equal
// share. Exact while the batch's rows fit in an int, else in millionths,
// which reach the whole only when the last picture is done.
struct BarCount {
    int done = 0;
    int total = 0;
    friend bool operator==(const BarCount&, const BarCount&) = default;
};
BarCount BatchBarCount(std::int64_t picture, std::int64_t pictures, int done, int total);

// The line --progress=always writes where standard error is no terminal,
// for `done` of the `total` block rows of picture `picture` (from 0) of
// `pictures`: "progress picture=1/3 rows=37/120", the picture counted from 1.
// The word "progress", then key=value pairs parted by one blank; pairs added
// later go at the end, so a reader takes them by key.
std::string ProgressLine(std::int64_t picture, std::int64_t pictures, int done, int total);

class ProgressBar {
public:
    explicit ProgressBar(std::FILE* out) : out_(out), start_(std::chrono::steady_clock::now()) {}

    // Redraws the line for `done` of `total`; the last call (done == total)
    // ends the line. A count lower than the last one starts a new picture
    // (a series draws several), and the time is counted from there.
    void Update(int done, int total);

    // Blanks an unfinished line, so that a message can be printed in its
    // place; the next Update draws it again.
    void Clear();

    // Whether a line has been drawn and not yet ended.
    bool Open() const { return open_; }

    // The line for `done` of `total` after `elapsedSeconds`, without the
    // carriage return: "[#####               ]  25%  0:12 left".
    static std::string Line(int done, int total, double elapsedSeconds);

private:
    std::FILE* out_;
    std::chrono::steady_clock::time_point start_;
    int lastDone_ = 0;
    bool open_ = false;
};

}  // namespace tessaro
