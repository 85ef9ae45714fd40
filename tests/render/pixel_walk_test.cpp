/*
 * Tests the picture walk through a WalkSteps subclass that logs every callback as a short word, so
 * a whole walk can be compared as one string. With quality above 1 the walk is in block mode: each
 * block traces one pixel and fills a step-sized box. With quality 1 it is in fine mode, with 4 x 4
 * tiles where each tile row traces four pixels and then paints them. RowPoints is checked by
 * replaying that log point by point. LayoutFor is checked for how it picks the mode and the step.
 */
#include "render/pixel_walk.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Writes down every step the walk asks for, as short words.
class RecordingSteps : public WalkSteps {
public:
    int stopAtRow = -1;              // BeginRow(y) answers false for this y
    int stopAtBlockX = -1;           // BeginBlock(x, 0) answers false for this x
    std::vector<std::string> log;

    // The entry is logged before the answer, so a refusing row is the last entry in the log, which
    // StopsWhereAStepSaysSo relies on.
    bool BeginRow(int y) override {
        log.push_back("row " + std::to_string(y));
        return y != stopAtRow;
    }
    bool BeginBlock(int x, int y) override {
        log.push_back("block " + Point(x, y));
        // Only blocks of row 0 can refuse; with the default -1 no block in these tests refuses.
        return !(y == 0 && x == stopAtBlockX);
    }
    Rgb Trace(int px, int py) override {
        log.push_back("trace " + Point(px, py));
        // Red is the pixel's x and green its y, so every expected colour follows from coordinates:
        // trace 4,4 is filled as 4 + 256 * 4 = 1028.
        return {static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0};
    }
    void BeforePaint() override { log.push_back("paint"); }
    void FillBox(int x1, int y1, int x2, int y2, std::uint32_t colour) override {
        log.push_back("fill " + Point(x1, y1) + " " + Point(x2, y2) + " " + std::to_string(colour));
    }
    void SetPixel(int x, int y, std::uint32_t colour) override {
        log.push_back("pixel " + Point(x, y) + " " + std::to_string(colour));
    }

    // The log as one line, or only the entries that start with `word`.
    std::string Joined(const std::string& word = "") const {
        std::string joined;
        // rfind(word, 0) == 0 is a prefix test; the empty default word is a prefix of every entry,
        // so it joins the whole log.
        for (const auto& entry : log)
            if (entry.rfind(word, 0) == 0) joined += (joined.empty() ? "" : " | ") + entry;
        return joined;
    }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

TEST(WalkPicture, BlockModeTracesTheTopLeftPixelAndFillsTheBlock) {
    RecordingSteps steps;
    // Width 5, height 4, quality 4 gives block mode with step 4: each block is one trace, then one
    // paint and one fill from its corner to that corner plus 4.
    EXPECT_TRUE(WalkPicture(LayoutFor(5, 4, 4), steps));
    // Both limits inclusive: y = 4 = H and x = 4 <= W still get blocks.
    // Colours: trace (x, y) answers red x, green y, packed x + 256 y.
    EXPECT_EQ(steps.Joined(),
              "row 0 | block 0,0 | trace 0,0 | paint | fill 0,0 4,4 0 | "
              "block 4,0 | trace 4,0 | paint | fill 4,0 8,4 4 | "
              "row 4 | block 0,4 | trace 0,4 | paint | fill 0,4 4,8 1024 | "
              "block 4,4 | trace 4,4 | paint | fill 4,4 8,8 1028");
}

TEST(WalkPicture, BlockRowsRunUpToAndIncludingTheHeight) {
    RecordingSteps tall;
    // With step 32 rows stop at 384 because 416 > 400, and width 10 leaves only block x = 0 in
    // each row.
    WalkPicture(LayoutFor(10, 400, 32), tall);
    EXPECT_EQ(tall.Joined("row"),
              "row 0 | row 32 | row 64 | row 96 | row 128 | row 160 | row 192 | row 224 | row 256 | row 288 | "
              "row 320 | row 352 | row 384");

    RecordingSteps exact;
    WalkPicture(LayoutFor(10, 64, 32), exact);
    // Height 64 is a multiple of 32 and still gets a row at 64 itself.
    EXPECT_EQ(exact.Joined("row"), "row 0 | row 32 | row 64");
    EXPECT_EQ(exact.Joined("block"), "block 0,0 | block 0,32 | block 0,64");
}

TEST(WalkPicture, FineModeTracesFourPixelsThenPaintsThemRowByRow) {
    RecordingSteps steps;
    // All 16 pixels of the tile are traced and painted, even those beyond width 3 and height 2.
    EXPECT_TRUE(WalkPicture(LayoutFor(3, 2, 1), steps));  // one 4 x 4 tile, partly outside
    std::string expected = "row 0 | block 0,0";
    // Each of the tile's four rows first traces its four pixels, then pairs one paint with one
    // pixel for each x, with colour x + 256 * sy.
    for (int sy = 0; sy < 4; ++sy) {
        const std::string y = std::to_string(sy);
        expected += " | trace 0," + y + " | trace 1," + y + " | trace 2," + y + " | trace 3," + y;
        for (int x = 0; x < 4; ++x)
            expected += " | paint | pixel " + std::to_string(x) + "," + y + " " + std::to_string(x + 256 * sy);
    }
    EXPECT_EQ(steps.Joined(), expected);
}

TEST(WalkPicture, FineModeWalksTilesOfFour) {
    RecordingSteps steps;
    // Quality 1 means tiles of 4. Width 4 and height 5 both reach a tile starting at 4, giving 2 x
    // 2 tiles.
    WalkPicture(LayoutFor(4, 5, 1), steps);
    EXPECT_EQ(steps.Joined("row"), "row 0 | row 4");
    EXPECT_EQ(steps.Joined("block"), "block 0,0 | block 4,0 | block 0,4 | block 4,4");
    std::size_t traces = 0;
    for (const auto& entry : steps.log) traces += entry.rfind("trace", 0) == 0;
    // Sixteen traces per tile, even for tiles lying mostly outside the 4 x 5 picture.
    EXPECT_EQ(traces, 4u * 16u);
}

TEST(WalkPicture, StopsWhereAStepSaysSo) {
    RecordingSteps atRow;
    atRow.stopAtRow = 4;
    // Nothing is logged after the refusing BeginRow, and WalkPicture reports false.
    EXPECT_FALSE(WalkPicture(LayoutFor(5, 8, 4), atRow));
    EXPECT_EQ(atRow.log.back(), "row 4");

    RecordingSteps atBlock;
    atBlock.stopAtBlockX = 4;
    EXPECT_FALSE(WalkPicture(LayoutFor(8, 8, 4), atBlock));
    EXPECT_EQ(atBlock.log.back(), "block 4,0");
}

TEST(RowPoints, NumberTheStepsOfEachRowAsTheWalkTakesThem) {
    for (const WalkLayout layout : {LayoutFor(9, 6, 1), LayoutFor(4, 3, 1), LayoutFor(13, 9, 4), LayoutFor(2, 2, 2)}) {
        SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height) + " step " +
                     std::to_string(layout.step));
        const RowPoints points(layout);
        RecordingSteps steps;
        WalkPicture(layout, steps);
        // In fine mode one unit is the four traces of a tile row; in block mode it is a single
        // trace.
        const int tracesPerUnit = layout.fine ? 4 : 1;
        int rows = 0, point = -1, traces = 0, paints = 0;
        std::vector<int> tracedAt;  // units traced before each point of the row
        // Runs at each row's end: the point count, the totals at the point just past the last, and
        // Reach for every unit count from 0 to all.
        auto checkRow = [&] {
            ASSERT_EQ(point + 1, points.points);
            // The row's end: everything traced and painted.
            EXPECT_EQ(points.TracedBefore(points.points), traces / tracesPerUnit);
            EXPECT_EQ(points.PaintedBefore(points.points), paints);
            EXPECT_EQ(traces / tracesPerUnit, points.units);
            // Reach: the last point whose units are all traced.
            for (int units = 0; units <= points.units; ++units) {
                // Example in block mode: points block, paint, block, paint have tracedAt 0, 1, 1,
                // 2, so Reach(1) is point 2, and Reach(2) is the point count.
                int last = 0;
                for (int k = 0; k < points.points; ++k)
                    if (tracedAt[static_cast<std::size_t>(k)] <= units) last = k;
                if (units == points.units) last = points.points;
                EXPECT_EQ(points.Reach(units), last) << units << " units";
            }
        };
        for (const std::string& entry : steps.log) {
            if (entry.rfind("row", 0) == 0) {
                // A new row checks the one before it; the first row has none before it.
                if (rows++ > 0) checkRow();
                point = -1;
                traces = paints = 0;
                tracedAt.clear();
            } else if (entry.rfind("block", 0) == 0 || entry == "paint") {
                ++point;
                // A point never falls inside a unit, so the traces seen so far are a whole number
                // of units.
                ASSERT_EQ(traces % tracesPerUnit, 0);
                EXPECT_EQ(points.TracedBefore(point), traces / tracesPerUnit) << "point " << point;
                EXPECT_EQ(points.PaintedBefore(point), paints) << "point " << point;
                EXPECT_EQ(points.BlockStart(point), entry.rfind("block", 0) == 0) << "point " << point;
                tracedAt.push_back(traces / tracesPerUnit);
            } else if (entry.rfind("trace", 0) == 0) {
                ++traces;
            } else {
                ++paints;
            }
        }
        checkRow();
        EXPECT_EQ(rows, points.rows);
        // In block mode each block takes a block point and a paint point, so the second block
        // starts at 2; in fine mode it takes one block point plus 16 paints, so 17; with a single
        // block the answer is the point count.
        EXPECT_EQ(points.NextBlockStart(1), points.blocks > 1 ? (layout.fine ? 17 : 2) : points.points);
    }
}

TEST(LayoutFor, QualityOneIsTheFineModeWithTilesOfFour) {
    const WalkLayout fine = LayoutFor(640, 480, 1);
    EXPECT_TRUE(fine.fine);
    EXPECT_EQ(fine.step, 4);
    const WalkLayout coarse = LayoutFor(640, 480, 2);
    EXPECT_FALSE(coarse.fine);
    EXPECT_EQ(coarse.step, 2);
    // Quality 0 is refused with Failure.
    EXPECT_THROW(LayoutFor(640, 480, 0), Failure);
}

}  // namespace
}  // namespace tessaro
