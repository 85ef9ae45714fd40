// What the system grants the process, as Linux tells it in /proc and in the
// control group files under /sys/fs/cgroup: the processors it may keep busy,
// and the files and folders that the limits are read from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// The text of a small file (/proc, /sys); nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path);

// The number a file such as memory.max holds: digits, then perhaps blanks
// and a line feed. Nothing for anything else ("max", "-1", "").
std::optional<std::uint64_t> FileNumber(std::string_view text);

// A folder of one of the process's control groups.
struct ControlGroupFolder {
    std::string path;
    bool unified = false;  // version 2; else version 1
};

// The folders that hold the files of `controller` ("memory", "cpu") for the
// process's control group and each group above it, the group's own first:
// `groups` is the text of /proc/self/cgroup, `root` the folder the
// hierarchies are mounted in (/sys/fs/cgroup). A version 2 group lies under
// root and, where both versions are mounted, under root/unified; a version 1
// group under root/controller. A group of another namespace is not found
// under the mount, whose top is then the group itself.
std::vector<ControlGroupFolder> ControlGroupFolders(std::string_view groups, std::string_view controller,
                                                    const std::string& root);

// The processors a CPU quota lets a group keep busy, rounded up: `quota` and
// `period` are the two words of a version 2 cpu.max ("200000 100000": 2),
// or the texts of a version 1 group's cpu.cfs_quota_us and cpu.cfs_period_us.
// Nothing when there is no quota ("max", "-1") or the texts are not numbers.
std::optional<int> QuotaProcessors(std::string_view quota, std::string_view period);

// The processors the CPU quotas of the process's control groups grant: the
// least among the group and each group above it, in either version; nothing
// when none has a quota. `groups` and `root` are as for ControlGroupFolders;
// `read` gives a file's text, or nothing when there is no such file.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<int> ControlGroupProcessors(std::string_view groups, const std::string& root, const FileReader& read);

// The threads worth starting: `affinity` processors the calling thread may
// run on (0: unknown, then `online`, the processors the system has), no more
// than the control groups' quota grants, and at least one.
int ThreadsGranted(int affinity, unsigned online, std::optional<int> quota);

// The processors the calling thread may run on (its affinity mask, which
// the threads it starts inherit); 0 when the system does not say.
int AffinityProcessors();

}  // namespace tessaro
