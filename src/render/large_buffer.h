// Memory for pictures and picture files, megabytes at a time, without a
// page fault for every 4 KiB written.
//
// A large buffer is mapped on its own, asked for in huge pages and mapped
// in at once (madvise MADV_HUGEPAGE and MADV_POPULATE_WRITE); the system may
// refuse either hint, which only costs the faults again. A small one comes
// from the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessaro {

// Asks the system to map in the pages of [data, data + bytes) for writing
// now, in huge pages where it can, rather than one by one as they are first
// written. A hint: nothing changes when it is refused.
void PrefaultForWriting(void* data, std::size_t bytes);

// An uninitialised buffer of `count` colours. Throws std::bad_alloc when the
// memory is not there.
class ColourBuffer {
public:
    explicit ColourBuffer(std::size_t count);
    ~ColourBuffer();
    ColourBuffer(const ColourBuffer&) = delete;
    ColourBuffer& operator=(const ColourBuffer&) = delete;

    std::uint32_t* Data() { return data_; }
    const std::uint32_t* Data() const { return data_; }
    std::size_t Size() const { return count_; }

private:
    std::uint32_t* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t mappedBytes_ = 0;  // 0: from the heap
};

}  // namespace tessaro
