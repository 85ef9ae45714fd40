// A scene as JSON: the settings it was built from, its tables and its view,
// for checking a picture's inputs outside the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_tables.h"
#include "scene/view.h"

namespace tessaro {

struct SceneDumpInput {
    std::string_view dataNumber;         // as typed
    std::vector<std::string> listTexts;  // the selected item of every list, in list order
    ObjectSwitches switches;
    int width = 0;   // the picture's size in pixels
    int height = 0;
    RenderSettings renderSettings;
    const Scene& scene;
    const ViewBasis& view;
    std::optional<std::uint64_t> seed = std::nullopt;  // the scene's random seed, when not the data number's
    int samples = 1;  // samples per axis of each traced pixel
};

// The dump, format "tessaro-scene-1": UTF-8 JSON, two-space indentation, one
// table row per line, numbers in their shortest round-trip form. Object and
// material rows 0..objects are written (the tracer uses rows 0..objects-1).
// A scene drawn from a seed has "seed" after the data number: "0x" and 16
// hexadecimal digits, as a text (a JSON number cannot hold 64 bits). A
// picture sampled more than once per pixel has "samples" after the height.
std::string SceneDumpJson(const SceneDumpInput& input);

// `text` as a JSON string with its quotes: quote and backslash escaped,
// control characters as \u00XX, bytes that are not UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view text);

// A double in its shortest round-trip form ("0.1", "20", "-1e-07"); null for
// infinities and NaN, which JSON cannot hold.
std::string JsonNumber(double value);

}  // namespace tessaro
