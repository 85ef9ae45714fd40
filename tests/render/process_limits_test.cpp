/*
 * Checks how a processor count is read from control groups. ControlGroupProcessors gets the text
 * of /proc/self/cgroup, a mount root and a FileReader, and each table case serves its files from
 * an in-memory map under /cg. Version 2 quotas come from cpu.max and version 1 quotas from
 * cpu.cfs_quota_us over cpu.cfs_period_us. Missing or malformed input yields no count.
 * ThreadsGranted is then checked for how it combines affinity, online processors and that quota.
 */
#include "render/process_limits.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace tessaro {
namespace {

// One table row; processors is the expected count, nullopt where no quota applies or none can be
// read.
struct QuotaCase {
    const char* name;
    const char* groups;  // /proc/self/cgroup
    std::map<std::string, std::string> files;  // under /cg
    std::optional<int> processors;
    // Names the case in gtest output instead of printing its map.
    friend void PrintTo(const QuotaCase& c, std::ostream* out) { *out << c.name; }
};

class CpuQuota : public testing::TestWithParam<QuotaCase> {};

TEST_P(CpuQuota, GrantsProcessors) {
    const QuotaCase& c = GetParam();
    // Paths outside /cg have no file. substr(3) drops the /cg prefix, so /cg/job/cpu.max looks up
    // /job/cpu.max in the case's map.
    const FileReader read = [&c](const std::string& path) -> std::optional<std::string> {
        if (!path.starts_with("/cg/") && path != "/cg") return std::nullopt;
        const auto file = c.files.find(path.substr(3));
        if (file == c.files.end()) return std::nullopt;
        return file->second;
    };
    EXPECT_EQ(ControlGroupProcessors(c.groups, "/cg", read), c.processors);
}

// Counts round up: 150000 over 100000 is 1.5, so 2; 5000 over 100000 gives 1; 1000000 over 250000
// gives 4. In Version1 the box's 2.5 gives 3 while the root's -1 sets no bound. A group path
// climbing out with .. is read at the mount's top.
INSTANTIATE_TEST_SUITE_P(
    Groups, CpuQuota,
    testing::Values(
        QuotaCase{"NoQuota", "0::/user.slice/job\n", {{"/user.slice/job/cpu.max", "max 100000\n"}}, std::nullopt},
        QuotaCase{"TwoProcessors", "0::/job\n", {{"/job/cpu.max", "200000 100000\n"}}, 2},
        // Part of a processor more is a thread more; less than one is one.
        QuotaCase{"PartRoundsUp", "0::/job\n", {{"/job/cpu.max", "150000 100000\n"}}, 2},
        QuotaCase{"LessThanOne", "0::/job\n", {{"/job/cpu.max", "5000 100000\n"}}, 1},
        QuotaCase{"OtherPeriod", "0::/job\n", {{"/job/cpu.max", "1000000 250000"}}, 4},
        // The least quota of the group and those above it.
        QuotaCase{"ParentBounds",
                  "0::/user.slice/job\n",
                  {{"/user.slice/job/cpu.max", "max 100000\n"}, {"/user.slice/cpu.max", "300000 100000\n"}},
                  3},
        QuotaCase{"ChildBounds",
                  "0::/user.slice/job\n",
                  {{"/user.slice/job/cpu.max", "100000 100000\n"}, {"/user.slice/cpu.max", "300000 100000\n"}},
                  1},
        // In a container the group is "/" and its quota is at the mount's top.
        QuotaCase{"ContainerTop", "0::/\n", {{"/cpu.max", "200000 100000\n"}}, 2},
        QuotaCase{"GroupOfAnotherNamespace", "0::/../elsewhere/job\n", {{"/cpu.max", "300000 100000\n"}}, 3},
        // Both versions mounted: the version 2 groups under unified.
        QuotaCase{"Hybrid", "1:cpu,cpuacct:/\n0::/job\n", {{"/unified/job/cpu.max", "200000 100000\n"}}, 2},
        QuotaCase{"Version1",
                  "9:name=systemd:/\n4:cpu,cpuacct:/box\n",
                  {{"/cpu/box/cpu.cfs_quota_us", "250000\n"},
                   {"/cpu/box/cpu.cfs_period_us", "100000\n"},
                   {"/cpu/cpu.cfs_quota_us", "-1\n"},
                   {"/cpu/cpu.cfs_period_us", "100000\n"}},
                  3},
        QuotaCase{"Version1NoQuota",
                  "4:cpu:/\n",
                  {{"/cpu/cpu.cfs_quota_us", "-1\n"}, {"/cpu/cpu.cfs_period_us", "100000\n"}},
                  std::nullopt},
        // Another controller's group says nothing of processors.
        QuotaCase{"Version1OtherController",
                  "5:memory:/box\n",
                  {{"/memory/box/cpu.cfs_quota_us", "100000\n"}, {"/memory/box/cpu.cfs_period_us", "100000\n"}},
                  std::nullopt},
        QuotaCase{"NoFile", "0::/job\n", {}, std::nullopt},
        QuotaCase{"OneWord", "0::/job\n", {{"/job/cpu.max", "200000\n"}}, std::nullopt},
        QuotaCase{"NotNumbers", "0::/job\n", {{"/job/cpu.max", "lots 100000\n"}}, std::nullopt},
        QuotaCase{"ZeroPeriod", "0::/job\n", {{"/job/cpu.max", "100000 0\n"}}, std::nullopt},
        QuotaCase{"NoGroups", "", {{"/cpu.max", "100000 100000\n"}}, std::nullopt},
        QuotaCase{"Garbage", "garbage\n::\n", {{"/cpu.max", "100000 100000\n"}}, std::nullopt}),
    [](const testing::TestParamInfo<QuotaCase>& info) { return std::string(info.param.name); });

TEST(ThreadsGranted, AffinityThenQuotaBoundTheThreads) {
    struct Case {
        int affinity;
        unsigned online;
        std::optional<int> quota;
        int threads;
    };
    // Affinity 0 falls back to the online count. A quota then lowers the count but never raises
    // it, so 1 with quota 3 stays 1. With nothing online the answer is still one thread.
    for (const Case c : {Case{4, 8, std::nullopt, 4}, Case{0, 8, std::nullopt, 8}, Case{4, 8, 2, 2},
                         Case{1, 8, 3, 1}, Case{0, 8, 3, 3}, Case{0, 0, std::nullopt, 1}})
        EXPECT_EQ(ThreadsGranted(c.affinity, c.online, c.quota), c.threads)
            << c.affinity << " of " << c.online << ", quota " << c.quota.value_or(0);
}

}  // namespace
}  // namespace tessaro
