#include "memory_check.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessaro {

namespace {

// Whole pictures held at once while the last one is saved.
constexpr std::uint64_t PictureCopies = 5;
// The encoder's raw rows and its compressed output, a PNG's being the larger.
constexpr std::uint64_t EncodingBytesPerPixel = 6;
// The program itself, its tables and the tracer's rows.
constexpr std::uint64_t BaseBytes = std::uint64_t{64} << 20;

}  // namespace

std::uint64_t PictureMemoryNeed(PixelSize size) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
    return BaseBytes + pixels * (PictureCopies * 4 + EncodingBytesPerPixel);
}

std::optional<std::uint64_t> AvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key, unit;
        std::uint64_t kib = 0;
        if (fields >> key >> kib >> unit && key == "MemAvailable:" && unit == "kB") return kib * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return std::nullopt;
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

std::string MemoryRefusal(PixelSize size, std::optional<std::uint64_t> available) {
    const std::uint64_t need = PictureMemoryNeed(size);
    if (!available || need <= *available) return {};
    std::ostringstream text;
    text << "the " << size << " picture needs " << ByteSize(need) << " of memory; " << ByteSize(*available)
         << " is available";
    return text.str();
}

}  // namespace tessaro
