// The run report: a 16-line summary of the finished drawing's parameters and
// its drawing time, shown in the report window.
#pragma once

#include <string>

#include "program/settings.h"
#include "program/texts.h"
#include "scene/time_of_day.h"

namespace tessaro {

// The report as the parameter window stands now: labels padded with
// ideographic spaces to ten full-width characters, CR LF line ends, three
// empty lines, no line end after the last line. The drawing time is
// now - renderStartTime (one day is added when the drawing ran across
// midnight).
std::string BuildReport(const Settings& settings, DayFraction renderStartTime, DayFraction now,
                        const Texts& texts = Texts());

}  // namespace tessaro
