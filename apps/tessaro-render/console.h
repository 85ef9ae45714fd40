// Standard error as the renderer talks on it: messages, errors and the
// progress bar, which a message blanks before it is printed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "progress.h"

namespace tessaro {

// Prints "tessaro-render: <message>", control characters shown as \xNN.
void PrintError(const std::string& message);

// The bar covers a whole batch: picture k of n fills the k-th n-th of it.
// It is drawn only on a terminal, and never when quiet.
class Console {
public:
    explicit Console(bool quiet);

    // A message, left out when quiet.
    void Say(const std::string& line);
    void Error(const std::string& message);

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
    std::int64_t picture_ = 0;
    std::int64_t pictures_ = 1;
    BarCount lastShown_{-1, -1};
};

}  // namespace tessaro
