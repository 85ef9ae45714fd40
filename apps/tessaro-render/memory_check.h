// Whether a picture's buffers fit in the memory the process may take, asked
// before any of them is allocated: the memory the system has available, and
// the limits set on the process (ulimit -v, ulimit -d) and on its control
// group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/picture_file.h"
#include "render/window_size.h"

namespace tessaro {

// The bytes a picture of `size` takes at its peak: the picture (4 bytes a
// pixel; the preview, the clipboard and the kept background share its
// pixels) and the file being encoded (3 bytes a pixel for a BMP; for a PNG
// its raw rows and a compressed buffer of their size), or in a series the
// picture saved as a BMP while the next one is begun; with a margin for the
// compressed output and the tracer's rows.
std::uint64_t PictureMemoryNeed(PixelSize size, PictureFormat format, bool series);

// What bounds the memory the process can still take.
enum class MemoryLimit {
    Available,     // MemAvailable of /proc/meminfo
    AddressSpace,  // RLIMIT_AS, less the address space in use
    DataSize,      // RLIMIT_DATA, less the data in use
    ControlGroup,  // the control group's memory limit, less its use
};

struct MemoryRoom {
    std::uint64_t bytes = 0;
    MemoryLimit limit = MemoryLimit::Available;
};

// The value of the field `key` ("MemAvailable:", "VmSize:") of a text laid
// out as /proc/meminfo and /proc/self/status are, given in kB, as bytes.
std::optional<std::uint64_t> KibField(std::string_view text, std::string_view key);

// The room the memory limits of the process's control groups leave: `groups`
// is the text of /proc/self/cgroup, `root` the folder the hierarchies are
// mounted in (/sys/fs/cgroup). The group and each group above it is asked,
// in version 2 (memory.max, memory.current) and version 1
// (memory.limit_in_bytes, memory.usage_in_bytes); the file pages the system
// can drop at once (inactive_file of memory.stat) count as room. Nothing
// when no group has a limit.
std::optional<std::uint64_t> ControlGroupRoom(std::string_view groups, const std::string& root);

// The least room among those known; nothing when none is.
std::optional<MemoryRoom> LeastRoom(std::initializer_list<std::pair<std::optional<std::uint64_t>, MemoryLimit>> rooms);

// The room the process has now, from /proc, the process's limits and its
// control groups; nothing when none can be read.
std::optional<MemoryRoom> MemoryRoomNow();

// The error line for a picture that needs more than the room, e.g.
// "the 32767x32767 picture needs 9.0 GiB of memory; 2.0 GiB is available",
// or empty when it fits or nothing is known of the memory.
std::string MemoryRefusal(PixelSize size, PictureFormat format, bool series, std::optional<MemoryRoom> room);

// The line for a picture whose memory ran out while it was made.
std::string OutOfMemoryMessage(PixelSize size);

// "512 KiB", "3.5 MiB", "26.0 GiB".
std::string ByteSize(std::uint64_t bytes);

}  // namespace tessaro
