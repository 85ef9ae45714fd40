#include "memory_check.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(MemoryCheck, LargestWindowIsRefusedWithBothSizes) {
    // 32767 x 32767 is over a billion pixels: 26 GiB at 26 bytes each.
    EXPECT_EQ(MemoryRefusal(PixelSize{32767, 32767}, 16 * GiB),
              "the 32767x32767 picture needs 26 GiB of memory; 16 GiB is available");
    EXPECT_EQ(MemoryRefusal(PixelSize{32767, 32767}, 64 * GiB), "");
}

TEST(MemoryCheck, UsualPicturesFit) {
    // A full-HD picture needs some 115 MiB.
    EXPECT_LT(PictureMemoryNeed(PixelSize{1920, 1080}), 128u << 20);
    EXPECT_EQ(MemoryRefusal(PixelSize{1920, 1080}, GiB), "");
    EXPECT_NE(MemoryRefusal(PixelSize{1920, 1080}, 100u << 20), "");
    // Nothing known of the memory: nothing refused.
    EXPECT_EQ(MemoryRefusal(PixelSize{32767, 32767}, std::nullopt), "");
}

TEST(MemoryCheck, ThisMachineReportsItsMemory) {
    const std::optional<std::uint64_t> available = AvailableMemory();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
}

TEST(MemoryCheck, ByteSizes) {
    EXPECT_EQ(ByteSize(512 * 1024), "512 KiB");
    EXPECT_EQ(ByteSize(3 * 1024 * 1024 + 512 * 1024), "3.5 MiB");
    EXPECT_EQ(ByteSize(26 * GiB), "26 GiB");
}

}  // namespace
}  // namespace tessaro
