#include "render/picture_file.h"

#include <zlib.h>

#include <algorithm>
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

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    PutBe32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data; a chunk is far below zlib's
    // 4 GiB length limit.
    PutBe32(out, static_cast<std::uint32_t>(
                     ::crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// A keyword: 1 to 79 printable ASCII characters without leading, trailing
// or doubled spaces. Ours are fixed texts; anything else is a mistake here.
void RequireKeyword(std::string_view keyword) {
    const bool printable = std::all_of(keyword.begin(), keyword.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (keyword.empty() || keyword.size() > 79 || !printable || keyword.front() == ' ' || keyword.back() == ' ' ||
        keyword.find("  ") != std::string_view::npos)
        throw Failure("not a PNG keyword: " + PrintableText(keyword));
}

// A tEXt chunk when the text is printable ASCII, which reads the same in
// Latin-1; otherwise an iTXt chunk of UTF-8, uncompressed, without language.
void PutText(std::vector<std::uint8_t>& out, const PictureText& text) {
    RequireKeyword(text.keyword);
    const std::string value = PrintableText(text.text);
    const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    std::vector<std::uint8_t> data(text.keyword.begin(), text.keyword.end());
    data.push_back(0);
    if (!ascii) data.insert(data.end(), {0, 0, 0, 0});  // not compressed, method 0, no language, no translation
    data.insert(data.end(), value.begin(), value.end());
    if (ascii) PutChunk(out, "tEXt", data.data(), data.size());
    else PutChunk(out, "iTXt", data.data(), data.size());
}

// The zlib stream of `raw`, deflated at level 6: little slower than the
// fastest level on these pictures and nearly as small as the slowest.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
    uLongf size = ::compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> zlib(size);
    if (::compress2(zlib.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw Failure("the picture could not be compressed");
    zlib.resize(size);
    return zlib;
}

}  // namespace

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

std::vector<std::uint8_t> EncodePng(const Image& image, const std::vector<PictureText>& texts) {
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
    std::vector<std::uint8_t> zlib = Deflate(raw);
    raw = {};

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(8 + 25 + zlib.size() + (zlib.size() / (1u << 20) + 1) * 12 + 12);
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    // Text before the image data, where readers that stop early still see it.
    for (const PictureText& text : texts) PutText(out, text);
    // A chunk holds at most 2^31 - 1 bytes; the stream is split over IDAT
    // chunks of 1 MiB, which readers join again.
    constexpr std::size_t idatSize = std::size_t{1} << 20;
    for (std::size_t start = 0; start < zlib.size(); start += idatSize)
        PutChunk(out, "IDAT", zlib.data() + start, std::min(idatSize, zlib.size() - start));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

std::vector<std::uint8_t> EncodePicture(const Image& image, PictureFormat format,
                                        const std::vector<PictureText>& texts) {
    return format == PictureFormat::Png ? EncodePng(image, texts) : EncodeBmp(image);
}

}  // namespace tessaro
