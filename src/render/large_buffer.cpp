#include "render/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tessaro {

namespace {

// Below this a buffer comes from the heap: a mapping of its own would cost
// more than the faults it saves.
constexpr std::size_t MappedFrom = std::size_t{1} << 20;
constexpr std::size_t HugePage = std::size_t{2} << 20;
constexpr std::size_t Page = 4096;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it
#endif

}  // namespace

void PrefaultForWriting(void* data, std::size_t bytes) {
    // Whole pages inside the range only: a page it shares with other memory
    // is faulted in already or will be by its other user.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Page - 1) / Page * Page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / Page * Page;
    if (end <= begin) return;
    void* const first = reinterpret_cast<void*>(begin);
    if (end - begin >= HugePage) (void)::madvise(first, end - begin, MADV_HUGEPAGE);
    (void)::madvise(first, end - begin, MADV_POPULATE_WRITE);
}

ColourBuffer::ColourBuffer(std::size_t count) : count_(count) {
    if (count > SIZE_MAX / sizeof(std::uint32_t)) throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes < MappedFrom) {
        data_ = new std::uint32_t[count == 0 ? 1 : count];
        return;
    }
    // Rounded up to whole huge pages, so the mapping can be made of them.
    mappedBytes_ = (bytes + HugePage - 1) / HugePage * HugePage;
    // One huge page more than needed, then the ends trimmed so that the
    // buffer starts on a huge page's border.
    void* mapped =
        ::mmap(nullptr, mappedBytes_ + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start) ::munmap(mapped, aligned - start);
    if (aligned - start < HugePage) ::munmap(reinterpret_cast<void*>(aligned + mappedBytes_), HugePage - (aligned - start));
    data_ = reinterpret_cast<std::uint32_t*>(aligned);
    PrefaultForWriting(data_, mappedBytes_);
}

ColourBuffer::~ColourBuffer() {
    if (mappedBytes_ != 0) ::munmap(data_, mappedBytes_);
    else delete[] data_;
}

}  // namespace tessaro
