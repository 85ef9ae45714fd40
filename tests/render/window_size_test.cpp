/*
 * Tests RenderWindowSize, which gives each side of the screen a share picked by the size code and
 * rounds it to a whole pixel, and ParseSize with its inverse SizeText. Table rows print as screen
 * and code. Codes outside the table throw Failure.
 */
#include "render/window_size.h"

#include <gtest/gtest.h>

#include "support/test_name.h"

#include <sstream>

#include "scene/conversions.h"

namespace tessaro::test {
namespace {

struct SizeRow {
    PixelSize screen;
    double sizeCode;
    PixelSize window;
    // Prints a row as its screen and code instead of its raw fields.
    friend void PrintTo(const SizeRow& r, std::ostream* out) { *out << r.screen << " at " << r.sizeCode; }
};

class RenderWindowSizeTable : public testing::TestWithParam<SizeRow> {};

TEST_P(RenderWindowSizeTable, TakesTheCodesShareOfTheScreen) {
    EXPECT_EQ(RenderWindowSize(GetParam().screen, GetParam().sizeCode), GetParam().window)
        << GetParam().screen << " at " << GetParam().sizeCode;
}

// On 1920 x 1080 the codes 100, 99, 97, 95, 93 and 90 give the whole screen, two thirds, a half, a
// third, a quarter and a sixth of each side; 9 x 15 at a sixth gives 1.5 and 2.5, which both round
// to 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, RenderWindowSizeTable,
    testing::Values(SizeRow{{1920, 1080}, 100, {1920, 1080}}, SizeRow{{1920, 1080}, 99, {1280, 720}},
                    SizeRow{{1920, 1080}, 97, {960, 540}}, SizeRow{{1920, 1080}, 95, {640, 360}},
                    SizeRow{{1920, 1080}, 93, {480, 270}}, SizeRow{{1920, 1080}, 90, {320, 180}},
                    // Shares that are not whole pixels: 455.33 and 910.67 round to nearest.
                    SizeRow{{1366, 768}, 95, {455, 256}}, SizeRow{{1366, 768}, 99, {911, 512}},
                    // 1.5 and 2.5 pixels: halves go to the even neighbour.
                    SizeRow{{9, 15}, 90, {2, 2}},
                    SizeRow{{32767, 32767}, 100, {32767, 32767}}),
    [](const testing::TestParamInfo<SizeRow>& info) {
        std::ostringstream name;
        name << info.param.screen << "_code" << info.param.sizeCode;
        // CaseName gets both the row index and the screen-and-code text to build the test name.
        return CaseName(info.index, name.str());
    });

TEST(RenderWindowSize, CodeOutsideTheTableIsAFailure) {
    // 96 and 95.5 fall between table codes, and 0 and 101 fall outside the table.
    for (double code : {0.0, 96.0, 95.5, 101.0}) EXPECT_THROW(RenderWindowSize({1920, 1080}, code), Failure) << code;
}

// Plain decimal sides from 1 to 32767; nothing else is a size, nor is it
// cut or wrapped into one.
TEST(ParseSize, TakesOnlyWholeSidesInRange) {
    // Leading zeros are accepted, while 4294967297 is refused rather than wrapped into a small
    // side.
    const std::pair<const char*, std::optional<PixelSize>> cases[] = {
        {"640x360", PixelSize{640, 360}},     {"1x1", PixelSize{1, 1}},
        {"32767x32767", PixelSize{32767, 32767}}, {"0640x0360", PixelSize{640, 360}},
        {"32768x10", std::nullopt},           {"4294967297x10", std::nullopt},
        {"0x10", std::nullopt},               {"-64x36", std::nullopt},
        {"+64x36", std::nullopt},             {"64X36", std::nullopt},
        {"64x", std::nullopt},                {"x36", std::nullopt},
        {" 64x36", std::nullopt},             {"64x36x2", std::nullopt},
        {"6.4x36", std::nullopt},             {"", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(ParseSize(text), size) << text;
        if (size) {
            // Each accepted size must come back unchanged through SizeText and then ParseSize.
            EXPECT_EQ(ParseSize(SizeText(*size)), size) << text;
        }
    }
}

}  // namespace
}  // namespace tessaro::test
