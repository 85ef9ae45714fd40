// The story of a pixel (tracer/explain.h) as text: the lines --explain
// prints and the desktop program's probe window shows, or one JSON document.
// Numbers are written in their shortest form that reads back to the same
// value.
#pragma once

#include <string>

#include "program/texts.h"
#include "tracer/explain.h"

namespace tessaro {

struct StoryTextOptions {
    // The language of the story's words; numbers and JSON keys are the same in both.
    Language language = Language::English;
    // Of the objects tested for each hit, only the one accepted.
    bool brief = false;
};

// One block per pass, then the sums, the clamp and the rounding; with
// samples, each sample's block and the average. Lines end in "\n".
std::string PixelStoryText(const PixelStory& story, const StoryTextOptions& options);

// The same story as one JSON document (keys in English), ending in "\n".
std::string PixelStoryJson(const PixelStory& story, bool brief);

}  // namespace tessaro
