// One picture drawn through the render job and saved with its other outputs:
// the plain picture, or a series of them; and the steps a batch shares.
#pragma once

#include "console.h"
#include "options.h"
#include "outputs.h"
#include "render/pixel_tracer.h"

namespace tessaro {

// Draws the picture of `options` through the same program and render job
// as the desktop window, on an in-memory window, and writes its files; the
// rows are traced by `tracer`. A series saves its pictures and lists them.
// A picture without the memory it needs throws NotEnoughMemory, however
// far it got: drawing, encoding or saving.
void MakePicture(Options& options, RowAheadTracer& tracer, Console& console, const StandardStreams& streams);

// Refused before any of the picture's buffers exists (NotEnoughMemory); asked
// once the threads have started, whose stacks take memory too.
void RefuseWhatDoesNotFit(const Options& options);

// Each block row traced ahead on several threads, the progress shown on the
// console.
RowAheadTracer TracerFor(const Options& options, Console& console);

// A system short of threads starts fewer: the picture is the same, drawn
// more slowly, and the user learns why.
void SayThreads(const RowAheadTracer& tracer, Console& console);

// The plain picture or a series: the exit status.
int RunOne(Options& options, const StandardStreams& streams);

}  // namespace tessaro
