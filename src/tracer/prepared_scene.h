// A scene made ready for fast tracing: built once for one scene, view,
// switch state and picture size, then asked for any number of pixels.
//
// Its colours are those of TracePixel, bit for bit; it only finds them with
// far fewer intersection tests. Each object gets a bounding box, enlarged by
// a margin that no rounding of the exact tests can cross, and each kind of
// ray is culled against those boxes in its own way: primary rays by screen
// tiles, shadow rays by a grid across the light, reflected rays by boxes
// tested four at a time. Only objects whose box the ray may meet go to the
// exact tests, which are the plain tracer's own.
//
// It is immutable once built, so several threads may trace from one
// PreparedScene at once; copies share the prepared data. Tracing allocates
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/light_terms.h"
#include "tracer/tracer.h"

namespace tessaro {

// Rays traced and exact ray-object tests made, by kind of ray.
struct TraceCounts {
    std::int64_t primaryRays = 0, reflectedRays = 0, shadowRays = 0;
    std::int64_t primaryTests = 0, reflectedTests = 0, shadowTests = 0;

    std::int64_t Rays() const { return primaryRays + reflectedRays + shadowRays; }
    std::int64_t Tests() const { return primaryTests + reflectedTests + shadowTests; }
    TraceCounts& operator+=(const TraceCounts& other);
};

// How a PreparedScene searches. All give the same colours.
enum class TraceMethod {
    Fastest,   // culled, in the widest lanes the processor has, or those
               // TESSARO_LANES names (avx512, avx2 or portable) where it has them
    Avx512,    // culled, eight rays side by side with AVX-512
    Avx2,      // culled, four rays side by side with AVX2
    Portable,  // culled, one ray after another, on any processor
    Plain,     // every switched-on object in index order, as TracePixel does
};

// The lane types, widest first.
inline constexpr TraceMethod LaneTypes[] = {TraceMethod::Avx512, TraceMethod::Avx2, TraceMethod::Portable};

// Whether this build and processor can trace with `method`. A scene asked
// for lanes they cannot take traces with the widest ones below.
bool MethodAvailable(TraceMethod method);
// The widest lane type this build and processor have that is no wider than
// `asked` (a lane type, or Fastest for any).
TraceMethod WidestAvailable(TraceMethod asked);

// "fastest", "avx512", "avx2", "portable" or "plain".
const char* TraceMethodName(TraceMethod method);

// The environment variable that narrows the lanes Fastest takes.
inline constexpr const char* LanesVariable = "TESSARO_LANES";
// What it asks for: Avx512, Avx2 or Portable where it names one of them,
// Fastest where it is unset or empty, nothing where it names none.
std::optional<TraceMethod> LanesFromEnvironment();

class PreparedScene {
public:
    PreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                  int height, TraceMethod method = TraceMethod::Fastest);

    // The colour of pixel (px, py): equal to
    // TracePixel(scene, view, switches, px, py, width, height).
    Rgb TracePixel(int px, int py) const;
    // The same, adding what it traced to `counts`.
    Rgb TracePixel(int px, int py, TraceCounts& counts) const;
    // The colour at the point (x, y): equal to
    // TraceAt(scene, view, switches, x, y, width, height).
    Rgb TraceAt(double x, double y) const;
    // The terms of pixel (px, py)'s light: equal to
    // TraceTerms(scene, view, switches, px, py, width, height).
    PixelTerms TraceTerms(int px, int py) const;
    // The terms of pixels (px + i, py) for each bit i of `lanes` (bits 0 to
    // RowLanes - 1), into out[i]: out[i] equals TraceTerms(px + i, py).
    // Traced side by side where they can be, as TraceRow traces; a Failure
    // of any of them is thrown.
    void TraceTermsRow(int px, int py, unsigned lanes, PixelTerms* out) const;
    // Pixel (px, py) sampled n x n times (SamplePixel): with n = 1, TracePixel(px, py).
    Rgb TracePixel(int px, int py, int samples) const;

    // The most pixels of a row TraceRow traces at once.
    static constexpr int RowLanes = 8;
    // Pixels (px + i, py) for each bit i of `lanes` (bits 0 to RowLanes - 1),
    // each sampled samples x samples times, into out[i]: out[i] equals
    // TracePixel(px + i, py, samples). They are traced side by side where
    // they can be, which is fastest for px a multiple of RowLanes. A
    // Failure of any of them is thrown (they are traced as one).
    void TraceRow(int px, int py, unsigned lanes, int samples, Rgb* out, TraceCounts* counts = nullptr) const;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The method this scene traces with: never Fastest.
    TraceMethod Method() const;
    // Whether the searches are culled: false when the scene or view holds
    // values outside what the bounding margins cover (not a number,
    // infinite or huge coordinates, an ellipsoid coefficient not above 0),
    // or for TraceMethod::Plain. Then every ray tests every switched-on
    // object, which still gives TracePixel's colours.
    bool Culls() const;

    struct Data;

private:
    std::shared_ptr<const Data> data_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace tessaro
