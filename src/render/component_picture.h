// A picture of one term of the light alone, or of what the primary rays
// met, in false colour. Drawn beside the picture, never instead of its
// steps: each traced pixel goes through the tracer's own steps with an
// observer that adds the terms up (tracer/light_terms.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "render/image.h"
#include "render/picture_file.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/light_terms.h"

namespace tessaro {

enum class Component : std::uint8_t { Ambient, Diffuse, Highlight, Shadow, Reflection, Normal, Depth, Object };

inline constexpr std::array<Component, 8> Components{Component::Ambient,    Component::Diffuse, Component::Highlight,
                                                     Component::Shadow,     Component::Reflection, Component::Normal,
                                                     Component::Depth,      Component::Object};

// The keyword of the PNG text that names the term a picture shows.
inline constexpr std::string_view ComponentKeyword = "Component";

// "ambient", "diffuse", ... as --component takes them.
std::string_view ComponentName(Component component);
std::optional<Component> ComponentOfName(std::string_view name);

// Greys of the shadow mask.
namespace ShadowGrey {
constexpr int Lit = 255, TurnedAway = 128, Shadowed = 64, NothingHit = 0;
}

// The colour of pixel terms in the component's picture, for all but the
// depth, whose greys depend on the whole picture (DepthColour):
//  - ambient, diffuse, highlight, reflection: each channel's sum as the
//    picture makes a sum a component (ComponentOfSum);
//  - shadow: ShadowGrey;
//  - normal: each axis n as (n + 1)/2 · 255 rounded, x red, y green, z blue;
//  - object: ObjectColour of the object number.
// Nothing hit is black in every picture.
std::uint32_t TermsColour(const PixelTerms& terms, Component component);

// A distinct colour for each object number 0-99, never black.
std::uint32_t ObjectColour(int object);

// The grey of a hit distance: 255 at `nearest`, 1 at `farthest`, linear
// between, rounded half to even; 255 when they are equal.
std::uint32_t DepthColour(double distance, double nearest, double farthest);

// What a component picture is drawn from.
struct ComponentSource {
    const Scene& scene;
    const ViewBasis& view;
    const ObjectSwitches& switches;
    int width = 0, height = 0;
    // Quality step: each s x s block shows its top-left pixel's terms, as
    // the picture shows that pixel's colour.
    int qualityStep = 1;
};

// A component picture and the texts that say how to read its colours:
// "Mapping", and the depth's "Nearest" and "Farthest" or the objects'
// "Object colours". The ComponentKeyword text naming the term is the
// recipe's (recipe_texts.h).
struct ComponentPicture {
    Image image;
    std::vector<PictureText> texts;
};

// Draws the component's picture on `threads` threads (the calling one
// among them; < 1 DefaultThreadCount()), calling progress(rowsDone, rows) on the
// calling thread now and then. Nothing when `stop` is asked for first.
std::optional<ComponentPicture> DrawComponent(const ComponentSource& source, Component component, int threads,
                                              const std::function<void(int, int)>& progress = {},
                                              std::stop_token stop = {});

}  // namespace tessaro
