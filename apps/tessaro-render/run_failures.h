// The failures that end a run with status 2 rather than 1: the command line,
// a --from file or entry, or the memory the process may take refuses the
// run, whatever else would be tried.
#pragma once

#include "scene/failure.h"

namespace tessaro {

// A failure of the command line found only once the run has begun: the data
// number is known, an output is opened, --from's file is read.
struct UsageFailure : Failure {
    using Failure::Failure;
};

// Too little memory for the picture. Every picture of a batch is as large,
// so like a bad command line it ends the run with status 2.
struct NotEnoughMemory : UsageFailure {
    using UsageFailure::UsageFailure;
};

}  // namespace tessaro
