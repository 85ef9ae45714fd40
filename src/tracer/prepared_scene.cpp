/*
 * Answers each PreparedScene query by calling function pointers held in the shared prepared data,
 * passing that data back in with a pixel, whose culling structures apply, and a point, whose ray
 * is traced. A single pixel passes the same pair for both. A multi-sampled row traces one sample
 * position of every row pixel per call, sums the integer channels per lane, then averages them. It
 * also decides which trace method to use: which ones this build and processor can run, the widest
 * one allowed at or below a request, and which one the environment variable names.
 */
#include "tracer/prepared_scene.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tracer/prepared_scene_data.h"

namespace tessaro {

TraceCounts& TraceCounts::operator+=(const TraceCounts& other) {
    primaryRays += other.primaryRays;
    reflectedRays += other.reflectedRays;
    shadowRays += other.shadowRays;
    primaryTests += other.primaryTests;
    reflectedTests += other.reflectedTests;
    shadowTests += other.shadowTests;
    return *this;
}

PreparedScene::PreparedScene(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int width,
                             int height, TraceMethod method)
    : data_(prepared::BuildPreparedScene(scene, view, switches, width, height, method)), width_(width), height_(height) {}

// The pixel doubles as the ray's point; a null counts pointer means nothing is counted.
Rgb PreparedScene::TracePixel(int px, int py) const { return data_->trace(*data_, px, py, px, py, nullptr); }

Rgb PreparedScene::TracePixel(int px, int py, TraceCounts& counts) const {
    return data_->trace(*data_, px, py, px, py, &counts);
}

Rgb PreparedScene::TraceAt(double x, double y) const {
    // The pixel the point lies in. A point beyond any picture (or not a
    // number) gets a pixel outside this one, whose ray takes the plain search.
    constexpr double Beyond = 1e9;
    if (!(std::fabs(x) < Beyond && std::fabs(y) < Beyond)) return data_->trace(*data_, -1, -1, x, y, nullptr);
    // lround takes the nearest pixel, rounding halves away from zero: x = 2.5 traces within pixel
    // 3.
    return data_->trace(*data_, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), x, y, nullptr);
}

Rgb PreparedScene::TracePixel(int px, int py, int samples) const {
    // One sample is the pixel centre itself, so it takes the single-pixel path.
    if (samples == 1) return TracePixel(px, py);
    // Every sample lies within its pixel, at most 1/2 from (px, py).
    return SamplePixel(px, py, samples,
                       [this, px, py](double x, double y) { return data_->trace(*data_, px, py, x, y, nullptr); });
}

void PreparedScene::TraceRow(int px, int py, unsigned lanes, int samples, Rgb* out, TraceCounts* counts) const {
    // Bits at or above RowLanes are dropped: with RowLanes 8 the mask keeps 0xFF.
    lanes &= (1u << RowLanes) - 1;
    double x[RowLanes];
    if (samples == 1) {
        for (int lane = 0; lane < RowLanes; ++lane) x[lane] = px + lane;
        data_->traceRow(*data_, px, py, x, py, lanes, out, counts);
        return;
    }
    // Sample by sample, the same sample of the row's pixels together; each
    // pixel's samples summed as SamplePixel sums them.
    int red[RowLanes] = {}, green[RowLanes] = {}, blue[RowLanes] = {};
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i) {
            for (int lane = 0; lane < RowLanes; ++lane) x[lane] = SamplePosition(px + lane, i, samples);
            Rgb colours[RowLanes];
            data_->traceRow(*data_, px, py, x, SamplePosition(py, j, samples), lanes, colours, counts);
            // rest &= rest - 1 clears the lowest set bit, so lanes 0b1010 visit lane 1, then lane
            // 3; unset lanes are never read or written.
            for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
                const int lane = std::countr_zero(rest);
                red[lane] += colours[lane].red;
                green[lane] += colours[lane].green;
                blue[lane] += colours[lane].blue;
            }
        }
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const auto lane = static_cast<std::size_t>(std::countr_zero(rest));
        out[lane] = {AverageOfSamples(red[lane], samples), AverageOfSamples(green[lane], samples),
                     AverageOfSamples(blue[lane], samples)};
    }
}

PixelTerms PreparedScene::TraceTerms(int px, int py) const {
    PixelTerms terms;
    data_->traceTerms(*data_, px, py, terms);
    return terms;
}

void PreparedScene::TraceTermsRow(int px, int py, unsigned lanes, PixelTerms* out) const {
    data_->traceTermsRow(*data_, px, py, lanes & ((1u << RowLanes) - 1), out);
}

TraceMethod PreparedScene::Method() const { return data_->method; }

bool PreparedScene::Culls() const { return data_->culls; }

bool MethodAvailable(TraceMethod method) {
    switch (method) {
        // Needs the same three feature sets as Avx512Lanes; without the build macro it is false on
        // any processor.
        case TraceMethod::Avx512:
#ifdef TESSARO_AVX512_PATH
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512vl");
#else
            return false;
#endif
        case TraceMethod::Avx2:
#ifdef TESSARO_AVX2_PATH
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
        // These need no special instructions.
        case TraceMethod::Fastest:
        case TraceMethod::Portable:
        case TraceMethod::Plain: return true;
    }
    return false;
}

TraceMethod WidestAvailable(TraceMethod asked) {
    // reached turns true at the asked type, or from the start for Fastest; the first available
    // type from there on wins. Asking Avx512 on an AVX2-only processor returns Avx2.
    bool reached = asked == TraceMethod::Fastest;
    for (TraceMethod method : LaneTypes) {
        reached = reached || method == asked;
        if (reached && MethodAvailable(method)) return method;
    }
    // Portable is always available, so this is reached only when asked is neither a lane type nor
    // Fastest, as with Plain.
    return TraceMethod::Portable;
}

std::optional<TraceMethod> LanesFromEnvironment() {
    const char* value = std::getenv(LanesVariable);
    if (value == nullptr || *value == '\0') return TraceMethod::Fastest;
    // Exact, case-sensitive match against lane types only, so "plain" or "fastest" gives nullopt.
    for (TraceMethod method : LaneTypes)
        if (std::strcmp(value, TraceMethodName(method)) == 0) return method;
    return std::nullopt;
}

const char* TraceMethodName(TraceMethod method) {
    switch (method) {
        case TraceMethod::Fastest: return "fastest";
        case TraceMethod::Avx512: return "avx512";
        case TraceMethod::Avx2: return "avx2";
        case TraceMethod::Portable: return "portable";
        case TraceMethod::Plain: return "plain";
    }
    return "?";
}

}  // namespace tessaro
