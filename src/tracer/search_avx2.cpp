// The searches of a PreparedScene with AVX2: this file alone is built with
// -mavx2, and its entry points are taken only on a processor that has it
// (ChooseSearch). Everything they call is inlined into them (flatten), so no
// code made for AVX2 is shared with the rest of the program; a test checks
// that the object file defines no shared (weak) function.
#include "tracer/culled_search.h"
#include "tracer/prepared_scene_data.h"

namespace tessaro::prepared {

namespace {

[[gnu::flatten]] Rgb TraceAvx2(const Data& data, int px, int py, double x, double y, TraceCounts* counts) {
    return TraceCulled<MeetQuadOf<lanes::Avx2Lanes>>(data, px, py, x, y, counts);
}

[[gnu::flatten]] void TraceFourAvx2(const Data& data, int px, int py, const double* x, double y, unsigned lanes,
                                    Rgb* out, TraceCounts* counts) {
    TraceFourCulled<MeetQuadOf<lanes::Avx2Lanes>, PrimaryRaysOf<lanes::Avx2Lanes>, FourDistancesOf<lanes::Avx2Lanes>,
                    TracePacketFromHits<lanes::Avx2Lanes>>(data, px, py, x, y, lanes, out, counts);
}

[[gnu::flatten]] void TermsAvx2(const Data& data, int px, int py, PixelTerms& terms) {
    TermsObserver observer(terms);
    TraceCulled<MeetQuadOf<lanes::Avx2Lanes>>(data, px, py, px, py, nullptr, nullptr, observer);
}

}  // namespace

SearchEntries Avx2Search() { return {TraceAvx2, TraceFourAvx2, TermsAvx2}; }

}  // namespace tessaro::prepared
