// Whether a picture's buffers fit in the memory available, asked before any
// of them is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/window_size.h"

namespace tessaro {

// The bytes a picture of `size` takes at its peak: the copies of the
// picture that the render window, its kept image and background, the
// clipboard and the preview hold (4 bytes a pixel each), and the file being
// encoded (about 6 bytes a pixel for a PNG, 3 for a BMP).
std::uint64_t PictureMemoryNeed(PixelSize size);

// MemAvailable of /proc/meminfo, else the free pages the system reports;
// nothing when neither can be read.
std::optional<std::uint64_t> AvailableMemory();

// The error line for a picture that needs more than is available, e.g.
// "the 32767x32767 picture needs 26.0 GiB of memory; 22.1 GiB is available",
// or empty when it fits or nothing is known of the memory.
std::string MemoryRefusal(PixelSize size, std::optional<std::uint64_t> available);

// "512 KiB", "3.5 MiB", "26.0 GiB".
std::string ByteSize(std::uint64_t bytes);

}  // namespace tessaro
