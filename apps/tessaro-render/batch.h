// A batch: one picture for every data number of --data-range that the shard
// draws, each as --data would draw it alone.
#pragma once

#include "options.h"
#include "outputs.h"

namespace tessaro {

// Draws the shard's pictures, going on past a picture that fails; a bad
// command line or too little memory fails them all alike and ends the
// batch (UsageFailure). Returns 0, or 1 after naming every failed number.
int RunBatch(const Options& options, const StandardStreams& streams);

}  // namespace tessaro
