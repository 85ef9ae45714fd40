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

// The dump's "format", which its readers check first.
inline constexpr std::string_view SceneDumpFormat = "tessaro-scene-1";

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
    std::string_view component = {};  // the term drawn instead of the picture; empty: none
};

// The dump, format SceneDumpFormat: UTF-8 JSON, two-space indentation, one
// table row per line, numbers in their shortest round-trip form. Object and
// material rows 0..objects are written (the tracer uses rows 0..objects-1).
// A scene drawn from a seed has "seed" after the data number: "0x" and 16
// hexadecimal digits, as a text (a JSON number cannot hold 64 bits). A
// picture sampled more than once per pixel has "samples" after the height,
// and one term drawn alone names it in "component" after that.
std::string SceneDumpJson(const SceneDumpInput& input);

}  // namespace tessaro
