// The desktop program's start: its command line, read before any window
// opens, and the connection to the display.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>

namespace tessaro {

// Answers --help and --version, which need no display. Returns the exit
// status when the program is to end here, nothing when it is to start.
std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version);

// Checks the options left once the toolkit has taken its own (-platform,
// -style, ...): anything else is a usage error. Returns the exit status when
// the program is to end here.
std::optional<int> RejectUnknownOptions(const QStringList& arguments);

// Opens the display. When none can be opened, prints one line saying so and
// naming tessaro-render, and ends the process with status 1 rather than
// letting the toolkit abort.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

}  // namespace tessaro
