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

[[gnu::flatten]] void TraceRowPortable(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                       Rgb* out, TraceCounts* counts) {
    TraceRowBy<4, TraceFourScalar>(data, px, py, x, y, lanes, out, counts);
}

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

// The terms of a row one pixel after another, for the portable and the plain search.
void TermsRowOneByOne(const Data& data, int px, int py, unsigned lanes, PixelTerms* out) {
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = {};
        data.traceTerms(data, px + lane, py, out[lane]);
    }
}

void TermsPlainLoops(const Data& data, int px, int py, PixelTerms& terms) {
    TermsObserver observer(terms);
    TracePlain(data.scene, data.view, data.switches, PrimaryRay(data.view, px, py, data.width, data.height),
               observer);
}

// One lane after another, for the plain search.
void TraceRowPlain(const Data& data, int px, int py, const double* x, double y, unsigned lanes, Rgb* out,
                    TraceCounts* counts) {
    for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
        const int lane = std::countr_zero(rest);
        out[lane] = data.trace(data, px + lane, py, x[lane], y, counts);
    }
}

}  // namespace

void ChooseSearch(Data& data, TraceMethod method) {
    if (!data.culls) {
        data.method = TraceMethod::Plain;
        data.trace = TracePlainLoops;
        data.traceRow = TraceRowPlain;
        data.traceTerms = TermsPlainLoops;
        data.traceTermsRow = TermsRowOneByOne;
        return;
    }
    // TESSARO_LANES lets whole runs of each lane type be compared on one
    // machine; where it names none of them, the widest are taken.
    if (method == TraceMethod::Fastest) method = LanesFromEnvironment().value_or(TraceMethod::Fastest);
    data.method = WidestAvailable(method);
    SearchEntries entries{TracePortable, TraceRowPortable, TermsPortable, TermsRowOneByOne};
#ifdef TESSARO_AVX512_PATH
    if (data.method == TraceMethod::Avx512) entries = Avx512Search();
#endif
#ifdef TESSARO_AVX2_PATH
    if (data.method == TraceMethod::Avx2) entries = Avx2Search();
#endif
    data.trace = entries.trace;
    data.traceRow = entries.traceRow;
    data.traceTerms = entries.traceTerms;
    data.traceTermsRow = entries.traceTermsRow;
}

}  // namespace tessaro::prepared
