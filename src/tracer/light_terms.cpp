/*
 * Traces the point (x, y) through the plain search with an observer that adds each light term into
 * a PixelTerms, then returns it.
 */
#include "tracer/light_terms.h"

#include "tracer/terms_observer.h"

namespace tessaro {

using namespace trace_steps;

PixelTerms TraceTerms(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, double x, double y,
                      int width, int height) {
    PixelTerms terms;
    TermsObserver observer(terms);
    TracePlain(scene, view, switches, PrimaryRay(view, x, y, width, height), observer);
    return terms;
}

}  // namespace tessaro
