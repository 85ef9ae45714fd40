// Compares the prepared scene with the plain tracer, pixel by pixel, on
// every search path.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "scene/conversions.h"
#include "scene/scene_tables.h"
#include "scene/view.h"
#include "tracer/prepared_scene.h"
#include "tracer/tracer.h"
#include "tracer/tracer_fixtures.h"

namespace tessaro::test {

// Every method this machine can trace with: each lane type it has, the
// portable one and the plain one.
inline std::vector<TraceMethod> Methods() {
    std::vector<TraceMethod> methods;
    for (TraceMethod method : LaneTypes)
        if (MethodAvailable(method)) methods.push_back(method);
    methods.push_back(TraceMethod::Plain);
    return methods;
}

inline const char* NameOf(TraceMethod method) { return TraceMethodName(method); }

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

inline Outcome PlainSampled(const Picture& p, int px, int py, int n) {
    return OutcomeOf(
        [&] { return PlainTracerAveraged(p.scene, p.view, p.switches, px, py, p.width, p.height, n); });
}

// Pixel (px, py) traced in a row (TraceRow), sampled n x n, with those of
// its neighbours in the row from `first` on that lie on the picture. A
// Failure of any of them is thrown for all of them; it stands for the
// pixel's colour when the plain tracer fails on that neighbour with the
// same message.
inline Outcome TracedInRow(const Picture& p, const PreparedScene& prepared, int first, int px, int py, int n) {
    constexpr int Lanes = PreparedScene::RowLanes;
    unsigned lanes = 1u << (px - first);
    for (int lane = 0; lane < Lanes; ++lane)
        if (first + lane >= 0 && first + lane < p.width && py >= 0 && py < p.height) lanes |= 1u << lane;
    const Outcome row = OutcomeOf([&] {
        Rgb colours[Lanes];
        prepared.TraceRow(first, py, lanes, n, colours);
        return colours[px - first];
    });
    if (row.colour) return row;
    for (int lane = 0; lane < Lanes; ++lane)
        if ((lanes >> lane & 1u) != 0 && first + lane != px && PlainSampled(p, first + lane, py, n) == row)
            return PlainSampled(p, px, py, n);
    return row;
}

// The row of RowLanes pixels that holds pixel px and starts at a multiple of RowLanes.
inline int AlignedRow(int px) {
    constexpr int Lanes = PreparedScene::RowLanes;
    return px - ((px % Lanes) + Lanes) % Lanes;
}

// Compares the given pixels on every method, one at a time and in rows: in
// the row that starts at a multiple of RowLanes (within one screen tile) and
// in the row that starts at the pixel (perhaps across two tiles). Stops at
// the first difference of each method and says where.
template <class Pixels>
void ExpectSameAsPlain(const Picture& p, Pixels&& pixels, const std::string& context) {
    for (TraceMethod method : Methods()) {
        const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
        bool same = true;
        pixels([&](int px, int py) {
            if (!same) return;
            const Outcome expected =
                OutcomeOf([&] { return TracePixel(p.scene, p.view, p.switches, px, py, p.width, p.height); });
            const std::pair<const char*, Outcome> ways[] = {
                {"alone", OutcomeOf([&] { return prepared.TracePixel(px, py); })},
                {"in an aligned row", TracedInRow(p, prepared, AlignedRow(px), px, py, 1)},
                {"first of a row", TracedInRow(p, prepared, px, px, py, 1)}};
            for (const auto& [way, actual] : ways)
                if (same && expected != actual) {
                    same = false;
                    ADD_FAILURE() << context << ", " << NameOf(method) << " method, pixel (" << px << ", " << py
                                  << ") of " << p.width << 'x' << p.height << " traced " << way << ": " << actual
                                  << ", plain tracer " << expected;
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

// Every pixel of the picture sampled n x n, on every method, against the
// plain tracer averaged.
inline void ExpectSameSampled(const Picture& p, int n, const std::string& context) {
    for (TraceMethod method : Methods()) {
        const PreparedScene prepared(p.scene, p.view, p.switches, p.width, p.height, method);
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px) {
                const Outcome expected = PlainSampled(p, px, py, n);
                const Outcome alone = OutcomeOf([&] { return prepared.TracePixel(px, py, n); });
                const Outcome inRow = TracedInRow(p, prepared, AlignedRow(px), px, py, n);
                if (expected == alone && expected == inRow) continue;
                ADD_FAILURE() << context << ", " << NameOf(method) << " method, pixel (" << px << ", " << py
                              << ") sampled " << n << 'x' << n << ": " << alone << " alone, " << inRow
                              << " in a row, plain tracer averaged " << expected;
                return;
            }
    }
}

}  // namespace tessaro::test
