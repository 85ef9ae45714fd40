// --component: one term of the picture drawn alone, instead of the picture.
#pragma once

#include "options.h"
#include "outputs.h"

namespace tessaro {

// Draws the picture of the term the recipe names, on --threads threads, and
// writes it with the recipe and the mapping of its colours in its texts, and
// the scene dump when asked. Returns 0; throws as a picture's run does.
int RunComponent(Options& options, const StandardStreams& streams);

}  // namespace tessaro
