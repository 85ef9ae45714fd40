/*
 * Tests the memory check against measured peaks and worked numbers. The file covers five checks:
 * how much memory a picture needs, the refusal text naming the limit that leaves too little room,
 * picking the smallest known room among several limits, reading kB fields from proc-style text,
 * and the room under cgroup v1 and v2 trees. The cgroup trees are built in a per-test temporary
 * folder. One test reads the real machine and asks only for a positive room.
 */
#include "memory_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaro {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

// The peaks measured with /usr/bin/time -v (maximum resident set) and as the
// least address-space limit under which the picture was made: the need
// covers each without asking much more.
TEST(MemoryCheck, NeedCoversMeasuredPeaks) {
    struct Case {
        PixelSize size;
        PictureFormat format;
        bool series;
        std::uint64_t peak;
    } cases[] = {
        {{8000, 4000}, PictureFormat::Bmp, false, 234 * MiB},
        {{8000, 4000}, PictureFormat::Png, false, 328 * MiB},
        {{4000, 2000}, PictureFormat::Bmp, true, 94 * MiB},
        {{4000, 2000}, PictureFormat::Png, true, 94 * MiB},
    };
    for (const Case& c : cases) {
        const std::uint64_t need = PictureMemoryNeed(c.size, c.format, c.series);
        EXPECT_GE(need, c.peak) << c.size;
        // The need must stay within half again of the peak, so a 234 MiB peak allows at most 351
        // MiB.
        EXPECT_LE(need, c.peak * 3 / 2) << c.size;
    }
}

TEST(MemoryCheck, RefusalNamesTheLimitThatLeavesTooLittle) {
    const PixelSize size{12000, 12000};
    struct Case {
        MemoryLimit limit;
        const char* text;
    } cases[] = {
        {MemoryLimit::Available, "the 12000x12000 picture needs 1.1 GiB of memory; 684 MiB is available"},
        {MemoryLimit::AddressSpace,
         "the 12000x12000 picture needs 1.1 GiB of memory; the address-space limit (ulimit -v) leaves 684 MiB"},
        {MemoryLimit::DataSize,
         "the 12000x12000 picture needs 1.1 GiB of memory; the data-size limit (ulimit -d) leaves 684 MiB"},
        {MemoryLimit::ControlGroup,
         "the 12000x12000 picture needs 1.1 GiB of memory; the control group's memory limit leaves 684 MiB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryRefusal(size, PictureFormat::Bmp, false, MemoryRoom{684 * MiB, c.limit}), c.text);
    // With 2 GiB of room the 1.1 GiB need fits, so the refusal is the empty string.
    EXPECT_EQ(MemoryRefusal(size, PictureFormat::Bmp, false, MemoryRoom{2 * GiB, MemoryLimit::AddressSpace}), "");
    // Nothing known of the memory: nothing refused.
    EXPECT_EQ(MemoryRefusal(PixelSize{32767, 32767}, PictureFormat::Png, true, std::nullopt), "");
}

TEST(MemoryCheck, LeastRoomWins) {
    // The unknown address-space limit is skipped, and 600 MiB is the least of 20 GiB, 600 MiB and
    // 1 GiB.
    const std::optional<MemoryRoom> room = LeastRoom({{20 * GiB, MemoryLimit::Available},
                                                      {std::nullopt, MemoryLimit::AddressSpace},
                                                      {600 * MiB, MemoryLimit::DataSize},
                                                      {GiB, MemoryLimit::ControlGroup}});
    ASSERT_TRUE(room);
    EXPECT_EQ(room->bytes, 600 * MiB);
    EXPECT_EQ(room->limit, MemoryLimit::DataSize);
    // When every limit is unknown there is no room at all.
    EXPECT_FALSE(LeastRoom({{std::nullopt, MemoryLimit::Available}}));
}

TEST(MemoryCheck, FieldsInKib) {
    const std::string status = "Name:\ttessaro-render\nVmPeak:\t   20000 kB\nVmSize:\t   12345 kB\nVmData:\t 1 kB\n";
    // The spaces after the tab are skipped, and 12345 kB becomes 12,641,280 bytes.
    EXPECT_EQ(KibField(status, "VmSize:"), 12345 * 1024);
    EXPECT_EQ(KibField(status, "VmData:"), 1024);
    EXPECT_EQ(KibField("MemTotal:       24683572 kB\nMemAvailable:   21292276 kB\n", "MemAvailable:"),
              std::uint64_t{21292276} * 1024);
    EXPECT_FALSE(KibField(status, "VmSwap:"));
    EXPECT_FALSE(KibField("VmSize:\tlots kB\n", "VmSize:"));
    // A key is a whole field name, not the start of one.
    EXPECT_FALSE(KibField("VmSizeX:\t1 kB\n", "VmSize:"));
}

// A file tree laid out as /sys/fs/cgroup is.
class ControlGroups : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own root, named after the test and emptied first, so files from an
        // earlier run cannot change the result.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(root_);
    }
    void Put(const std::string& path, const std::string& text) {
        const std::filesystem::path file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::optional<std::uint64_t> Room(std::string_view groups) { return ControlGroupRoom(groups, root_.string()); }

    std::filesystem::path root_;
};

TEST_F(ControlGroups, Version2GroupAndItsParents) {
    Put("user.slice/job/memory.max", "max\n");
    Put("user.slice/job/memory.current", "100\n");
    Put("user.slice/memory.max", "1000000\n");
    Put("user.slice/memory.current", "300000\n");
    // Inactive file pages can be dropped: they count as room.
    Put("user.slice/memory.stat", "anon 200000\nfile 100000\ninactive_file 50000\n");
    // The job's memory.max is max, so the parent's limit applies, less its usage after the
    // inactive file pages: 1000000 - (300000 - 50000) = 750000.
    EXPECT_EQ(Room("0::/user.slice/job\n"), 1000000 - 250000);
    Put("user.slice/job/memory.max", "400000\n");
    // The job's own limit now gives 400000 - 100 = 399900, which is below the parent's 750000, so
    // it wins.
    EXPECT_EQ(Room("0::/user.slice/job\n"), 400000 - 100);
}

TEST_F(ControlGroups, Version1MemoryController) {
    Put("memory/box/memory.limit_in_bytes", "2000000\n");
    Put("memory/box/memory.usage_in_bytes", "1500000\n");
    Put("memory/box/memory.stat", "cache 1\ntotal_inactive_file 500000\n");
    // No limit is a number near 2^63.
    Put("memory/memory.limit_in_bytes", "9223372036854771712\n");
    // The memory controller is found inside the cpu,memory list. The group gives 2000000 -
    // (1500000 - 500000) = 1000000, and the parent's near-2^63 value counts as no limit.
    EXPECT_EQ(Room("9:name=systemd:/\n5:cpu,memory:/box\n0::/\n"), 1000000);
}

TEST_F(ControlGroups, GroupOfAnotherNamespaceIsTheMountsTop) {
    // The path names a group the mount does not show: its top is the group.
    Put("memory.max", "1000\n");
    Put("memory.current", "1200\n");
    // Usage above the limit gives 1000 - 1200, and the expected room is 0 rather than a negative
    // or wrapped number.
    EXPECT_EQ(Room("0::/../elsewhere/job\n"), 0);
}

TEST_F(ControlGroups, NoLimitNoRoom) {
    Put("memory/memory.limit_in_bytes", "9223372036854771712\n");
    Put("memory.max", "max\n");
    // Both limits mean none, so no room is known; empty and malformed group text give the same
    // result.
    EXPECT_EQ(Room("4:memory:/\n0::/\n"), std::nullopt);
    EXPECT_EQ(Room(""), std::nullopt);
    EXPECT_EQ(Room("garbage\n::\n"), std::nullopt);
}

TEST(MemoryCheck, ThisMachineReportsItsMemory) {
    const std::optional<MemoryRoom> room = MemoryRoomNow();
    ASSERT_TRUE(room.has_value());
    EXPECT_GT(room->bytes, 0u);
}

TEST(MemoryCheck, ByteSizes) {
    EXPECT_EQ(ByteSize(512 * 1024), "512 KiB");
    EXPECT_EQ(ByteSize(3 * MiB + 512 * 1024), "3.5 MiB");
    // A whole number is shown without a decimal, while 3.5 MiB keeps one digit.
    EXPECT_EQ(ByteSize(26 * GiB), "26 GiB");
}

}  // namespace
}  // namespace tessaro
