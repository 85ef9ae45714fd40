// The desktop program's start: its command line, read before any window
// opens, and the connection to the display.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>
#include <string_view>

#include "render/pixel_tracer.h"

namespace tessaro {

// Answers --help and --version, which need no display. Returns the exit
// status when the program is to end here, nothing when it is to start.
std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version);

// Checks the options, the toolkit's own (-platform, -style, ...) passed
// over: anything else, and more than one file, is a usage error. Works
// before the display is opened. Returns the exit status when the program is
// to end here.
std::optional<int> RejectUnknownOptions(const QStringList& arguments);

// The file to open at start (`tessaro FILE`), or an empty text for none.
QString FileArgument(const QStringList& arguments);

// Opens the display. When none can be opened, or the system lets too few
// threads start to keep one open, prints one line saying so and naming
// tessaro-render, and ends the process with status 1 rather than letting
// the toolkit abort or hang. The toolkit's messages, then and later, have
// their control characters escaped.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

// Prints "tessaro: " and the line on standard error, every control
// character in it escaped, so that no text (a file name, say) can steer the
// terminal.
void SayOnStandardError(std::string_view line);

// The row-ahead tracer on DefaultThreadCount() threads. A system short of
// threads starts fewer, perhaps only the calling thread: the pictures are
// the same, and one line on standard error says so.
std::unique_ptr<RowAheadTracer> StartTracer();

}  // namespace tessaro
