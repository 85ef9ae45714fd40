/*
 * Works out how many threads the process may keep busy on Linux, from its affinity mask and its
 * control groups' CPU quotas. The text of /proc/self/cgroup is split into the folders of the
 * process's group and of each group above it. Each folder's quota files are read through a reader
 * the caller passes in, and the smallest quota wins. The parsing functions take text and a reader
 * rather than opening files themselves, so ReadSmallFile and AffinityProcessors are the only ones
 * here that reach the system.
 */
#include "render/process_limits.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

namespace tessaro {

// The whole stream is copied through its buffer; an empty file gives an empty string, not nothing.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::uint64_t> FileNumber(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars into an unsigned type refuses a minus sign, so "-1" gives nothing, as do "max",
    // an empty text and digits followed by anything else.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::vector<ControlGroupFolder> ControlGroupFolders(std::string_view groups, std::string_view controller,
                                                    const std::string& root) {
    std::vector<ControlGroupFolder> folders;
    while (!groups.empty()) {
        // Each pass takes one line; the last line need not end in a line feed.
        const std::size_t end = std::min(groups.find('\n'), groups.size());
        const std::string_view line = groups.substr(0, end);
        groups.remove_prefix(std::min(end + 1, groups.size()));
        // "hierarchy:controllers:path"; version 2 has hierarchy 0 and no
        // controllers.
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        // A line with fewer than two colons names no group and is skipped.
        if (first == std::string_view::npos || second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string path(line.substr(second + 1));
        const bool unified = line.substr(0, first) == "0" && controllers.empty();
        bool listed = false;
        // The scan lets at run to one past the end, so "cpu,cpuacct" yields the names cpu and
        // cpuacct, and an empty list yields one empty name.
        for (std::size_t at = 0; at <= controllers.size();) {
            const std::size_t comma = std::min(controllers.find(',', at), controllers.size());
            listed = listed || controllers.substr(at, comma - at) == controller;
            at = comma + 1;
        }
        if (!unified && !listed) continue;
        // Example with root /sys/fs/cgroup: the version 1 line "4:cpu,cpuacct:/a/b" asked for cpu
        // gives the mount /sys/fs/cgroup/cpu; the version 2 line "0::/a/b" gives /sys/fs/cgroup
        // and /sys/fs/cgroup/unified.
        const std::vector<std::string> mounts = unified ? std::vector<std::string>{root, root + "/unified"}
                                                        : std::vector<std::string>{root + "/" + std::string(controller)};
        // Each path is pushed before it is shortened, so "/a/b" yields mount/a/b, then mount/a,
        // then the bare mount, because a path of "/" adds nothing and leaves no trailing slash. A
        // path without a slash is pushed once and ends the walk.
        for (;;) {
            for (const std::string& mount : mounts) folders.push_back({mount + (path == "/" ? "" : path), unified});
            const std::size_t slash = path.rfind('/');
            if (path.empty() || path == "/" || slash == std::string::npos) break;
            path = slash == 0 ? "/" : path.substr(0, slash);
        }
    }
    return folders;
}

std::optional<int> QuotaProcessors(std::string_view quota, std::string_view period) {
    const std::optional<std::uint64_t> allowed = FileNumber(quota);
    const std::optional<std::uint64_t> every = FileNumber(period);
    // Refusing a zero quota or period also keeps the division below from dividing by zero.
    if (!allowed || !every || *allowed == 0 || *every == 0) return std::nullopt;
    // A quota of part of a processor still lets one thread run.
    const std::uint64_t processors = *allowed / *every + (*allowed % *every != 0);
    return static_cast<int>(std::min<std::uint64_t>(processors, INT_MAX));
}

std::optional<int> ControlGroupProcessors(std::string_view groups, const std::string& root, const FileReader& read) {
    std::optional<int> least;
    for (const ControlGroupFolder& folder : ControlGroupFolders(groups, "cpu", root)) {
        std::optional<int> processors;
        if (folder.unified) {
            // "max 100000" or "200000 100000".
            const std::string text = read(folder.path + "/cpu.max").value_or("");
            const std::size_t blank = text.find(' ');
            // Only the first blank splits the two words, and "max 100000" gives nothing because
            // "max" is not a number.
            if (blank != std::string::npos)
                processors = QuotaProcessors(std::string_view(text).substr(0, blank),
                                             std::string_view(text).substr(blank + 1));
        } else {
            processors = QuotaProcessors(read(folder.path + "/cpu.cfs_quota_us").value_or(""),
                                         read(folder.path + "/cpu.cfs_period_us").value_or(""));
        }
        // Folders without a quota are passed over, and the smallest quota among the rest is kept.
        if (processors && (!least || *processors < *least)) least = processors;
    }
    return least;
}

int ThreadsGranted(int affinity, unsigned online, std::optional<int> quota) {
    // hardware_concurrency may report 0, and the max below still turns that into one thread.
    // Example: affinity 0, online 8 and quota 2 give 2.
    int threads = affinity > 0 ? affinity : static_cast<int>(std::min<unsigned>(online, INT_MAX));
    if (quota) threads = std::min(threads, *quota);
    return std::max(threads, 1);
}

int AffinityProcessors() {
    // A mask too small for the processors the kernel counts is refused
    // (EINVAL): asked again with one twice the size.
    for (std::size_t sets = 1; sets <= 1024; sets *= 2) {
        std::vector<cpu_set_t> mask(sets);
        const std::size_t bytes = sets * sizeof(cpu_set_t);
        // Pid 0 means the calling thread, and CPU_COUNT_S counts only the set bits within the
        // bytes actually passed.
        if (::sched_getaffinity(0, bytes, mask.data()) == 0) return CPU_COUNT_S(bytes, mask.data());
        if (errno != EINVAL) break;
    }
    // An error other than EINVAL, or a mask still refused at 1024 sets, gives 0, and
    // ThreadsGranted then falls back to the online count.
    return 0;
}

}  // namespace tessaro
