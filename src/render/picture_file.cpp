#include "render/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <limits>

#include "scene/conversions.h"

namespace tessaro {

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutLe16(out, v);
    PutLe16(out, v >> 16);
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void RequirePicture(const Image& image, const char* format) {
    if (image.Empty()) throw Failure(std::string("an empty picture cannot be saved as ") + format);
}

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    constexpr std::uint32_t modulus = 65521;
    std::uint32_t a = 1, b = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
        const std::size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= modulus;
        b %= modulus;
    }
    return (b << 16) | a;
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    PutBe32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutBe32(out, Crc32(out.data() + start, size + 4));
}

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ending == ".png";
}

[[noreturn]] void FailWrite(const std::string& path, int error) {
    throw Failure("cannot write " + path + ": " + std::strerror(error));
}

// The permissions a newly created file gets: 0666 less the umask. Reading the
// umask means setting it; the few instructions between the two calls are the
// only moment at which it differs.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    const auto& table = CrcTable();
    std::uint32_t c = ~crc;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    RequirePicture(image, "BMP");
    constexpr std::uint32_t headerSize = 14 + 40;
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(image.Width()) * 3 + 3) / 4 * 4;
    const std::uint64_t pixelBytes = rowSize * static_cast<std::uint64_t>(image.Height());
    if (headerSize + pixelBytes > std::numeric_limits<std::uint32_t>::max())
        throw Failure("the picture is too large for a BMP file");

    std::vector<std::uint8_t> out;
    out.reserve(headerSize + pixelBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<std::uint32_t>(headerSize + pixelBytes));
    PutLe32(out, 0);  // two reserved words
    PutLe32(out, headerSize);
    // BITMAPINFOHEADER; a positive height means the rows run bottom-up.
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(image.Width()));
    PutLe32(out, static_cast<std::uint32_t>(image.Height()));
    PutLe16(out, 1);   // planes
    PutLe16(out, 24);  // bits per pixel
    PutLe32(out, 0);   // BI_RGB, uncompressed
    PutLe32(out, static_cast<std::uint32_t>(pixelBytes));
    PutLe32(out, 3780);  // 96 dpi in pixels per metre, both ways
    PutLe32(out, 3780);
    PutLe32(out, 0);  // colours used: none, no palette
    PutLe32(out, 0);  // important colours: all

    const std::size_t padding = static_cast<std::size_t>(rowSize) - static_cast<std::size_t>(image.Width()) * 3;
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint32_t c = image.At(x, y);
            out.push_back(static_cast<std::uint8_t>(BlueOf(c)));
            out.push_back(static_cast<std::uint8_t>(GreenOf(c)));
            out.push_back(static_cast<std::uint8_t>(RedOf(c)));
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    RequirePicture(image, "PNG");
    const auto width = static_cast<std::size_t>(image.Width());
    const auto height = static_cast<std::size_t>(image.Height());

    // The raw image data: each row a filter byte (0, none) and its RGB bytes.
    std::vector<std::uint8_t> raw;
    raw.reserve(height * (1 + 3 * width));
    for (int y = 0; y < image.Height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.Width(); ++x) {
            const std::uint32_t c = image.At(x, y);
            raw.push_back(static_cast<std::uint8_t>(RedOf(c)));
            raw.push_back(static_cast<std::uint8_t>(GreenOf(c)));
            raw.push_back(static_cast<std::uint8_t>(BlueOf(c)));
        }
    }

    // A zlib stream of stored deflate blocks: header (deflate, 32 KiB
    // window, no dictionary, check bits), blocks of up to 65535 bytes each
    // with its length and the length's complement, then the Adler-32.
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    zlib.reserve(2 + raw.size() + (raw.size() / 65535 + 1) * 5 + 4);
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        PutLe16(zlib, static_cast<std::uint32_t>(length));
        PutLe16(zlib, static_cast<std::uint32_t>(~length & 0xFFFFu));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                    raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    PutBe32(zlib, Adler32(raw));

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(8 + 25 + zlib.size() + (zlib.size() / (1u << 20) + 1) * 12 + 12);
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    // A chunk holds at most 2^31 - 1 bytes; the stream is split over IDAT
    // chunks of 1 MiB, which readers join again.
    constexpr std::size_t idatSize = std::size_t{1} << 20;
    for (std::size_t start = 0; start < zlib.size(); start += idatSize)
        PutChunk(out, "IDAT", zlib.data() + start, std::min(idatSize, zlib.size() - start));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

void SavePicture(const Image& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EndsWithPng(path) ? EncodePng(image) : EncodeBmp(image);
    SaveBytesAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Writes `bytes` to a new temporary file beside `path`, with the mode of any
// new file, flushed to the disk; returns its name. On failure nothing is left.
std::string WriteTemporary(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw Failure("cannot write a file without a name");
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) FailWrite(path, errno);

    int error = 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && error == 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // mkstemp makes the file private; give it the mode of any new file.
    if (error == 0 && ::fchmod(fd, NewFileMode()) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        FailWrite(path, error);
    }
    return temporary;
}

}  // namespace

void SaveBytesAtomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = WriteTemporary(path, bytes);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        FailWrite(path, error);
    }
}

bool SaveBytesAsNewFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = WriteTemporary(path, bytes);
    // Unlike rename, these refuse a name that is taken. Some file systems
    // know only one of the two ways.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
        error = errno;
        ::unlink(temporary.c_str());
        if (linked) return true;
    } else {
        ::unlink(temporary.c_str());
    }
    if (error == EEXIST) return false;
    FailWrite(path, error);
}

}  // namespace tessaro
