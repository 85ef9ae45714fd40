// The searches of a PreparedScene for any processor, and the choice of the
// entry points a prepared scene traces with.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "tracer/culled_search.h"
#include "tracer/prepared_scene_data.h"

namespace tessaro::prepared {

namespace {

// The entry points for any processor. flatten inlines every call beneath,
// as in the AVX2 ones (search_avx2.cpp). Neither the instruction set nor the
// inlining changes a result: each lane does the same IEEE operation as a
// scalar would, the build never contracts a multiply and an add, and the
// exact tests are the same expressions on every path.
[[gnu::flatten]] Rgb TracePortable(const Data& data, int px, int py, double x, double y, TraceCounts* counts) {
    return TraceCulled<MeetQuadScalar>(data, px, py, x, y, counts);
}

[[gnu::flatten]] void TermsPortable(const Data& data, int px, int py, PixelTerms& terms) {
    TermsObserver observer(terms);
    TraceCulled<MeetQuadScalar>(data, px, py, px, py, nullptr, nullptr, observer);
}

[[gnu::flatten]] void TraceFourPortable(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                        Rgb* out, TraceCounts* counts) {
    TraceFourCulled<MeetQuadScalar, PrimaryRaysScalar, FourDistancesScalar, TraceLanesFromHits<MeetQuadScalar>>(
        data, px, py, x, y, lanes, out, counts);
}

#ifdef TESSARO_AVX2_PATH
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

// TESSARO_PORTABLE set and neither empty nor "0" keeps the AVX2 path out,
// so that whole runs of both paths can be compared on one machine.
bool PortableAsked() {
    const char* value = std::getenv("TESSARO_PORTABLE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}
#endif

Rgb TracePlainLoops(const Data& data, int, int, double x, double y, TraceCounts* counts) {
    auto findNearest = [&](TraceState& st) {
        const bool primary = st.reflections == 0;
        if (counts) ++(primary ? counts->primaryRays : counts->reflectedRays);
        NearestOfAll(data, st, counts ? (primary ? &counts->primaryTests : &counts->reflectedTests) : nullptr);
    };
    auto blocked = [&](const TraceState& st) {
        if (counts) ++counts->shadowRays;
        return BlockedByAny(data, st.origin, counts ? &counts->shadowTests : nullptr);
    };
    return TraceRays(data.scene, data.view, PrimaryRay(data.view, x, y, data.width, data.height), findNearest,
                     blocked);
}

void TermsPlainLoops(const Data& data, int px, int py, PixelTerms& terms) {
    TermsObserver observer(terms);
    TracePlain(data.scene, data.view, data.switches, PrimaryRay(data.view, px, py, data.width, data.height),
               observer);
}

// One lane after another, for the plain search.
void TraceFourPlain(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                    TraceCounts* counts) {
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = data.trace(data, px + lane, py, x[lane], y, counts);
    }
}

}  // namespace

void ChooseSearch(Data& data, TraceMethod method) {
    data.avx2 = false;
    if (!data.culls) {
        data.trace = TracePlainLoops;
        data.traceFour = TraceFourPlain;
        data.traceTerms = TermsPlainLoops;
        return;
    }
#ifdef TESSARO_AVX2_PATH
    data.avx2 = method == TraceMethod::Fastest && HasAvx2() && !PortableAsked();
    if (data.avx2) {
        const SearchEntries avx2 = Avx2Search();
        data.trace = avx2.trace;
        data.traceFour = avx2.traceFour;
        data.traceTerms = avx2.traceTerms;
        return;
    }
#endif
    data.trace = TracePortable;
    data.traceFour = TraceFourPortable;
    data.traceTerms = TermsPortable;
}

}  // namespace tessaro::prepared
