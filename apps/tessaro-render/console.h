// Standard error as the renderer talks on it: messages, errors and the
// progress bar, which a message blanks before it is printed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "progress.h"

namespace tessaro {

// Prints "tessaro-render: <message>", control characters shown as \xNN.
void PrintError(const std::string& message);

// How the progress is shown, as --progress says: auto draws the bar on a
// terminal unless quiet; always draws it on a terminal, and elsewhere
// writes a ProgressLine for each block row, quiet or not; never shows none.
// The bar covers a whole batch or series: picture k of n fills the k-th
// n-th of it.
class Console {
public:
    Console(bool quiet, std::string_view progress);

    // A message, left out when quiet.
    void Say(const std::string& line);
    void Error(const std::string& message);

    // Picture k (from 0) of the n of the run begins.
    void BeginPicture(std::int64_t k, std::int64_t n);
    // Rows done of the current picture.
    void Progress(int done, int total);
    void EndProgress();

    // While set, told of each block row as the progress is: the file
    // written while the picture is drawn.
    std::function<void(int done, int total)> rowsPainted;

private:
    bool quiet_;
    std::optional<ProgressBar> bar_;
    bool lines_ = false;             // a ProgressLine for each block row
    std::int64_t linePicture_ = -1;  // the step of the last line written
    int lineDone_ = -1;
    std::int64_t picture_ = 0;
    std::int64_t pictures_ = 1;
    BarCount lastShown_{-1, -1};
};

}  // namespace tessaro
