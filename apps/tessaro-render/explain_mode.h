// --explain: the story of one pixel of the picture the options describe,
// printed instead of drawing the picture.
#pragma once

#include "options.h"
#include "outputs.h"

namespace tessaro {

// Prints the story of the pixel --explain names to standard output, as text
// or JSON. Nothing is drawn and no file is written. A pixel outside the
// picture throws UsageFailure; standard output that cannot take the story
// throws Failure. Returns 0.
int RunExplain(Options& options, const StandardStreams& streams);

}  // namespace tessaro
