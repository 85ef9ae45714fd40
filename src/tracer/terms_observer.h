// The observer that splits a pixel's light into its terms (PixelTerms) as
// the trace runs: the plain tracer's TraceTerms and the prepared scene's
// both trace with it. Internal to the tracer.
#pragma once

#include <array>

#include "tracer/light_terms.h"
#include "tracer/trace_steps.h"

namespace tessaro::trace_steps {

// Adds each pass's light up term by term.
class TermsObserver {
public:
    static constexpr bool enabled = true;

    explicit TermsObserver(PixelTerms& terms) : terms_(terms) {}

    void BeginPass(const TraceState&) {}
    void Candidate(int, double, bool) {}
    void Hit(const TraceState& st) {
        if (st.reflections != 0) return;
        terms_.object = st.hitObject;
        terms_.distance = st.nearest;
        terms_.normal = st.hitNormal;
    }
    void Checker(float, float, float, float) {}
    void Material(int, const std::array<double, TableColumns>&) {}
    void HighlightCosine(double) {}
    void Squaring(double) {}
    void DiffuseCosine(double) {}
    void Blocker(int, double) {}
    void Shadow(bool searched, bool shadowed, const TraceState& st) {
        if (st.reflections != 0) return;
        terms_.shadow = !searched ? ShadowState::TurnedAway : shadowed ? ShadowState::Shadowed : ShadowState::Lit;
    }
    void Adds(const std::array<double, TableColumns>& material, double diffuse, double highlight, double weight,
              double red, double green, double blue, const TraceState& st) {
        const std::array<double, 3> colour{material[Material::Red], material[Material::Green],
                                           material[Material::Blue]};
        for (std::size_t c = 0; c < 3; ++c) {
            terms_.ambient[c] += material[Material::Ambient] * colour[c] * weight;
            terms_.diffuse[c] += material[Material::Diffuse] * diffuse * colour[c] * weight;
            terms_.highlight[c] += material[Material::Highlight] * highlight * weight;
        }
        if (st.reflections != 0) {
            terms_.reflection[0] += red;
            terms_.reflection[1] += green;
            terms_.reflection[2] += blue;
        }
    }
    void Continuation(const TraceState&) {}
    void Finish(const TraceState&, Rgb) {}

private:
    PixelTerms& terms_;
};

}  // namespace tessaro::trace_steps
