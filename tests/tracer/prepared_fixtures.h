// Compares the prepared scene with the plain tracer, pixel by pixel, on
// every search path.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "scene/conversions.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/prepared_scene.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro::test {

inline constexpr TraceMethod Methods[] = {TraceMethod::Fastest, TraceMethod::Portable, TraceMethod::Plain};

inline const char* NameOf(TraceMethod method) {
    switch (method) {
        case TraceMethod::Fastest: return "fastest";
        case TraceMethod::Portable: return "portable";
        case TraceMethod::Plain: return "plain";
    }
    return "?";
}

// A pixel's colour, or the message of the Failure its tracing raised.
struct Outcome {
    std::optional<Rgb> colour;
    std::string failure;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        if (o.colour) return out << *o.colour;
        return out << "Failure(" << o.failure << ')';
    }
};

template <class Trace>
Outcome OutcomeOf(Trace&& trace) {
    try {
        return {trace(), {}};
    } catch (const Failure& failure) {
        return {std::nullopt, failure.what()};
    }
}

struct Picture {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
    int width = 0, height = 0;
};

// Compares the given pixels on every method; stops at the first difference
// of each method and says where. Returns the counts of the fastest method.
template <class Pixels>
void ExpectSameAsPlain(const Picture& p, Pixels&& pixels, const std::string& context) {
    for (TraceMethod method : Methods) {
        const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
        bool same = true;
        pixels([&](int px, int py) {
            if (!same) return;
            const Outcome expected =
                OutcomeOf([&] { return TracePixel(p.scene, p.view, p.switches, px, py, p.width, p.height); });
            const Outcome actual = OutcomeOf([&] { return prepared.TracePixel(px, py); });
            if (expected != actual) {
                same = false;
                ADD_FAILURE() << context << ", " << NameOf(method) << " method, pixel (" << px << ", " << py
                              << ") of " << p.width << 'x' << p.height << ": " << actual << ", plain tracer "
                              << expected;
            }
        });
    }
}

inline void ExpectSamePicture(const Picture& p, const std::string& context) {
    ExpectSameAsPlain(p, [&](auto&& check) {
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px) check(px, py);
    }, context);
}

inline Outcome PlainSampled(const Picture& p, int px, int py, int n) {
    return OutcomeOf(
        [&] { return PlainTracerAveraged(p.scene, p.view, p.switches, px, py, p.width, p.height, n); });
}

// Every pixel of the picture sampled n x n, on every method, against the
// plain tracer averaged.
inline void ExpectSameSampled(const Picture& p, int n, const std::string& context) {
    for (TraceMethod method : Methods) {
        const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px) {
                const Outcome expected = PlainSampled(p, px, py, n);
                const Outcome actual = OutcomeOf([&] { return prepared.TracePixel(px, py, n); });
                if (expected == actual) continue;
                ADD_FAILURE() << context << ", " << NameOf(method) << " method, pixel (" << px << ", " << py
                              << ") sampled " << n << 'x' << n << ": " << actual << ", plain tracer averaged "
                              << expected;
                return;
            }
    }
}

}  // namespace tessaro::test
