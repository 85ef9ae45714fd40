// What the memory limits of the process and of its control groups leave for
// a picture, read from /proc and the cgroup files before it is drawn.
#include "memory_check.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "render/process_limits.h"

namespace tessaro {

namespace {

// Bytes a pixel: the picture.
constexpr std::uint64_t PictureBytesPerPixel = 4;
// The encoder's buffers: a BMP's file; a PNG's raw rows and the compressed
// buffer made as large as them.
constexpr std::uint64_t BmpBytesPerPixel = 3;
constexpr std::uint64_t PngBytesPerPixel = 6;
// The compressed output, the tracer's rows and what the allocator wastes.
constexpr std::uint64_t SpareBytesPerPixel = 1;
// The program itself, its tables and the threads' stacks.
constexpr std::uint64_t BaseBytes = std::uint64_t{32} << 20;
// A version 1 control group without a limit reports one near 2^63.
constexpr std::uint64_t NoLimit = std::uint64_t{1} << 62;

// The number after `key` and blanks on a line of `text` that starts with it.
std::optional<std::uint64_t> Field(std::string_view text, std::string_view key) {
    constexpr std::string_view blanks = " \t";
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        if (line.empty() || blanks.find(line.front()) == std::string_view::npos) continue;
        line.remove_prefix(std::min(line.find_first_not_of(blanks), line.size()));
        return FileNumber(line.substr(0, line.find_first_of(blanks)));
    }
    return std::nullopt;
}

// The room one group's limit leaves: the limit less what the group uses,
// the inactive file pages not counted as used.
std::optional<std::uint64_t> GroupRoom(const std::string& folder, const char* limitFile, const char* usageFile,
                                       std::string_view inactiveKey) {
    const std::optional<std::string> limitText = ReadSmallFile(folder + "/" + limitFile);
    if (!limitText) return std::nullopt;
    const std::optional<std::uint64_t> limit = FileNumber(*limitText);  // "max": none
    if (!limit || *limit >= NoLimit) return std::nullopt;
    std::uint64_t used = FileNumber(ReadSmallFile(folder + "/" + usageFile).value_or("")).value_or(0);
    const std::uint64_t inactive = Field(ReadSmallFile(folder + "/memory.stat").value_or(""), inactiveKey).value_or(0);
    used -= std::min(used, inactive);
    return *limit - std::min(*limit, used);
}

std::optional<std::uint64_t> Least(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

// The room under a process limit `limit` of which `used` is taken.
std::optional<std::uint64_t> RoomUnder(int resource, std::optional<std::uint64_t> used) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::uint64_t bytes = limit.rlim_cur;
    return bytes - std::min(bytes, used.value_or(0));
}

}  // namespace

std::uint64_t PictureMemoryNeed(PixelSize size, PictureFormat format, bool series) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
    // The last picture is encoded alone; a series saves each earlier one as
    // a BMP while the next one is begun in a picture of its own.
    const std::uint64_t last =
        PictureBytesPerPixel + (format == PictureFormat::Png ? PngBytesPerPixel : BmpBytesPerPixel);
    const std::uint64_t earlier = series ? 2 * PictureBytesPerPixel + BmpBytesPerPixel : 0;
    const std::uint64_t perPixel = std::max(last, earlier) + SpareBytesPerPixel;
    return BaseBytes + pixels * perPixel;
}

std::optional<std::uint64_t> KibField(std::string_view text, std::string_view key) {
    // Every field of these files that holds a size is given in kB.
    const std::optional<std::uint64_t> kib = Field(text, key);
    if (!kib || *kib > UINT64_MAX / 1024) return std::nullopt;
    return *kib * 1024;
}

std::optional<std::uint64_t> ControlGroupRoom(std::string_view groups, const std::string& root) {
    std::optional<std::uint64_t> room;
    for (const ControlGroupFolder& folder : ControlGroupFolders(groups, "memory", root))
        room = Least(room, folder.unified ? GroupRoom(folder.path, "memory.max", "memory.current", "inactive_file")
                                          : GroupRoom(folder.path, "memory.limit_in_bytes", "memory.usage_in_bytes",
                                                      "total_inactive_file"));
    return room;
}

std::optional<MemoryRoom> LeastRoom(
    std::initializer_list<std::pair<std::optional<std::uint64_t>, MemoryLimit>> rooms) {
    std::optional<MemoryRoom> least;
    for (const auto& [bytes, limit] : rooms)
        if (bytes && (!least || *bytes < least->bytes)) least = MemoryRoom{*bytes, limit};
    return least;
}

std::optional<MemoryRoom> MemoryRoomNow() {
    std::optional<std::uint64_t> available = KibField(ReadSmallFile("/proc/meminfo").value_or(""), "MemAvailable:");
    if (!available) {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    const std::string status = ReadSmallFile("/proc/self/status").value_or("");
    return LeastRoom({{available, MemoryLimit::Available},
                      {RoomUnder(RLIMIT_AS, KibField(status, "VmSize:")), MemoryLimit::AddressSpace},
                      {RoomUnder(RLIMIT_DATA, KibField(status, "VmData:")), MemoryLimit::DataSize},
                      {ControlGroupRoom(ReadSmallFile("/proc/self/cgroup").value_or(""), "/sys/fs/cgroup"),
                       MemoryLimit::ControlGroup}});
}

std::string ByteSize(std::uint64_t bytes) {
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

std::string MemoryRefusal(PixelSize size, PictureFormat format, bool series, std::optional<MemoryRoom> room) {
    const std::uint64_t need = PictureMemoryNeed(size, format, series);
    if (!room || need <= room->bytes) return {};
    std::ostringstream text;
    text << "the " << size << " picture needs " << ByteSize(need) << " of memory; ";
    const std::string left = ByteSize(room->bytes);
    switch (room->limit) {
        case MemoryLimit::Available: text << left << " is available"; break;
        case MemoryLimit::AddressSpace: text << "the address-space limit (ulimit -v) leaves " << left; break;
        case MemoryLimit::DataSize: text << "the data-size limit (ulimit -d) leaves " << left; break;
        case MemoryLimit::ControlGroup: text << "the control group's memory limit leaves " << left; break;
    }
    return text.str();
}

std::string OutOfMemoryMessage(PixelSize size) {
    std::ostringstream text;
    text << "the " << size << " picture ran out of memory; give it a smaller --window or the program more memory";
    return text.str();
}

}  // namespace tessaro
