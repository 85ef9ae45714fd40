#include "render/picture_file.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "render/colour.h"
#include "render/large_buffer.h"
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

// Room for `bytes` in `out`, its pages mapped in at once where the system
// offers it rather than faulted in as they are written.
void ReserveLarge(std::vector<std::uint8_t>& out, std::size_t bytes) {
    out.reserve(bytes);
    PrefaultForWriting(out.data(), out.capacity());
}

enum class ChannelOrder { RedGreenBlue, BlueGreenRed };

// A row of packed colours as 3 bytes a pixel, in the given order.
template <ChannelOrder Order>
void PutRow(const std::uint32_t* colours, int width, std::uint8_t* out) {
    constexpr bool blueFirst = Order == ChannelOrder::BlueGreenRed;
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t c = colours[x];
        out[0] = static_cast<std::uint8_t>(blueFirst ? BlueOf(c) : RedOf(c));
        out[1] = static_cast<std::uint8_t>(GreenOf(c));
        out[2] = static_cast<std::uint8_t>(blueFirst ? RedOf(c) : BlueOf(c));
    }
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
// The text goes in as it is, control characters included, so that it reads
// back the same: a data number such as "\t5" draws its own picture again.
// Only bytes that are not UTF-8, which no chunk can hold, are written as \xNN.
void PutText(std::vector<std::uint8_t>& out, const PictureText& text) {
    RequireKeyword(text.keyword);
    const std::string value = IsUtf8(text.text) ? text.text : PrintableText(text.text);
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
    uLongf size = ::compressBound(raw.size());
    std::vector<std::uint8_t> zlib(size);
    if (::compress2(zlib.data(), &size, raw.data(), raw.size(), 6) != Z_OK)
        throw Failure("the picture could not be compressed");
    zlib.resize(size);
    return zlib;
}

}  // namespace

BmpLayout BmpLayoutOf(int width, int height) {
    if (width <= 0 || height <= 0) throw Failure("an empty picture cannot be saved as BMP");
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rowSize = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (layout.FileSize() > std::numeric_limits<std::uint32_t>::max())
        throw Failure("the picture is too large for a BMP file");
    return layout;
}

std::vector<std::uint8_t> BmpHeader(const BmpLayout& layout) {
    const auto pixelBytes = static_cast<std::uint32_t>(layout.FileSize() - BmpLayout::HeaderSize);
    std::vector<std::uint8_t> out;
    out.reserve(BmpLayout::HeaderSize);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<std::uint32_t>(layout.FileSize()));
    PutLe32(out, 0);  // two reserved words
    PutLe32(out, BmpLayout::HeaderSize);
    // BITMAPINFOHEADER; a positive height means the rows run bottom-up.
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(layout.width));
    PutLe32(out, static_cast<std::uint32_t>(layout.height));
    PutLe16(out, 1);   // planes
    PutLe16(out, 24);  // bits per pixel
    PutLe32(out, 0);   // BI_RGB, uncompressed
    PutLe32(out, pixelBytes);
    PutLe32(out, 3780);  // 96 dpi in pixels per metre, both ways
    PutLe32(out, 3780);
    PutLe32(out, 0);  // colours used: none, no palette
    PutLe32(out, 0);  // important colours: all
    return out;
}

void PutBmpRow(const BmpLayout& layout, const std::uint32_t* colours, std::uint8_t* out) {
    PutRow<ChannelOrder::BlueGreenRed>(colours, layout.width, out);
    const std::size_t pixels = static_cast<std::size_t>(layout.width) * 3;
    std::fill(out + pixels, out + layout.rowSize, std::uint8_t{0});
}

std::vector<std::uint8_t> EncodeBmp(const Image& image) {
    RequirePicture(image, "BMP");
    const BmpLayout layout = BmpLayoutOf(image.Width(), image.Height());
    std::vector<std::uint8_t> out;
    ReserveLarge(out, layout.FileSize());
    const std::vector<std::uint8_t> header = BmpHeader(layout);
    out.assign(header.begin(), header.end());
    // Whole rows at a time into room made at once.
    out.resize(layout.FileSize());
    for (int y = 0; y < layout.height; ++y) PutBmpRow(layout, image.Row(y), out.data() + layout.RowOffset(y));
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& image, const std::vector<PictureText>& texts) {
    RequirePicture(image, "PNG");
    const auto width = static_cast<std::size_t>(image.Width());
    const auto height = static_cast<std::size_t>(image.Height());

    // The raw image data: each row a filter byte (0, none) and its RGB bytes.
    std::vector<std::uint8_t> raw;
    ReserveLarge(raw, height * (1 + 3 * width));
    raw.resize(height * (1 + 3 * width));
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (1 + 3 * width);
        PutRow<ChannelOrder::RedGreenBlue>(image.Row(y), image.Width(), row + 1);
    }
    std::vector<std::uint8_t> zlib = Deflate(raw);
    raw = {};

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(8 + 25 + 13 + zlib.size() + (zlib.size() / (1u << 20) + 1) * 12 + 12);
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    // The colours are sRGB, which viewers then need not guess; the rendering
    // intent, perceptual (0), matters only to a viewer that maps them into a
    // smaller gamut.
    constexpr std::uint8_t perceptual = 0;
    PutChunk(out, "sRGB", &perceptual, 1);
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

namespace {

constexpr std::string_view PngSignature("\x89PNG\r\n\x1A\n", 8);

// A text of ours is a few dozen bytes; a compressed one is inflated up to
// this much, so a small file cannot make the reader allocate gigabytes.
constexpr std::size_t MaxInflatedText = 64 * 1024;
// Read from a file, a text chunk is at most this large, and all of them
// together at most MaxTextBytes.
constexpr std::size_t MaxTextChunk = 1 << 20;
constexpr std::size_t MaxTextBytes = 4 << 20;

std::uint32_t Be32At(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::string Latin1ToUtf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string Inflate(std::string_view zlib, const std::string& chunk) {
    z_stream stream{};
    if (::inflateInit(&stream) != Z_OK) throw Failure("the PNG text could not be inflated");
    std::string out(MaxInflatedText + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlib.data()));
    stream.avail_in = static_cast<uInt>(zlib.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = ::inflate(&stream, Z_FINISH);
    const std::size_t size = out.size() - stream.avail_out;
    ::inflateEnd(&stream);
    // The room holds one byte beyond the limit, so that a text of exactly
    // 64 KiB ends the stream and a longer one shows as that byte.
    if (size > MaxInflatedText) throw Failure("the PNG's " + chunk + " text is longer than 64 KiB");
    if (result != Z_STREAM_END) throw Failure("the PNG's " + chunk + " text is damaged");
    out.resize(size);
    return out;
}

// The keyword of a text chunk's data, which ends at its first zero byte;
// `rest` is left with what follows that byte.
std::string Keyword(std::string_view data, std::string_view& rest, const std::string& chunk) {
    const std::size_t end = data.find('\0');
    if (end == std::string_view::npos || end == 0 || end > 79)
        throw Failure("the PNG's " + chunk + " chunk has no keyword");
    rest = data.substr(end + 1);
    return Latin1ToUtf8(data.substr(0, end));
}

PictureText ReadTextChunk(const std::string& type, std::string_view data) {
    std::string_view rest;
    PictureText text{Keyword(data, rest, type), {}};
    if (type == "tEXt") {
        text.text = Latin1ToUtf8(rest);
    } else if (type == "zTXt") {
        if (rest.empty() || rest[0] != 0) throw Failure("the PNG's zTXt chunk has an unknown compression");
        text.text = Latin1ToUtf8(Inflate(rest.substr(1), type));
    } else {
        // iTXt: compression flag and method, then language and translated
        // keyword, each ending at a zero byte, then the UTF-8 text.
        if (rest.size() < 2 || rest[0] > 1 || rest[1] != 0)
            throw Failure("the PNG's iTXt chunk has an unknown compression");
        const bool compressed = rest[0] == 1;
        rest.remove_prefix(2);
        for (int field = 0; field < 2; ++field) {
            const std::size_t end = rest.find('\0');
            if (end == std::string_view::npos) throw Failure("the PNG's iTXt chunk is cut short");
            rest.remove_prefix(end + 1);
        }
        text.text = compressed ? Inflate(rest, type) : std::string(rest);
    }
    return text;
}

}  // namespace

namespace {

// The bytes of a file held in memory.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool Read(char* out, std::size_t size) override {
        if (size > bytes_.size()) return false;
        std::copy_n(bytes_.data(), size, out);
        bytes_.remove_prefix(size);
        return true;
    }
    bool Skip(std::size_t size) override {
        if (size > bytes_.size()) return false;
        bytes_.remove_prefix(size);
        return true;
    }

private:
    std::string_view bytes_;
};

bool IsTextChunk(std::string_view type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }

}  // namespace

std::vector<PictureText> ReadPngTexts(ByteSource& source, PngReading reading) {
    const bool whole = reading == PngReading::WholeFile;
    char signature[8];
    if (!source.Read(signature, sizeof signature) || std::string_view(signature, 8) != PngSignature)
        throw Failure("not a PNG file");
    std::vector<PictureText> texts;
    std::size_t textBytes = 0;
    for (std::uint64_t at = PngSignature.size();; ) {
        char head[8];
        if (!source.Read(head, sizeof head)) throw Failure("the PNG file is cut short");
        const std::uint32_t length = Be32At(std::string_view(head, 8), 0);
        const std::string type(head + 4, 4);
        const std::string cutShort = "the PNG file is cut short in its " + PrintableText(type) + " chunk";
        if (at == PngSignature.size() && type != "IHDR") throw Failure("the PNG file does not start with its header");
        const bool text = IsTextChunk(type);
        if (!whole && !text) {
            if (!source.Skip(std::size_t{length} + 4)) throw Failure(cutShort);
        } else {
            if (!whole && (length > MaxTextChunk || textBytes + length > MaxTextBytes))
                throw Failure("the PNG's " + PrintableText(type) + " text is larger than any Tessaro writes");
            textBytes += length;
            // Read a piece at a time, so that a length the file does not
            // hold takes no memory; only a text is kept.
            std::string data;
            auto crc = static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(head + 4), 4));
            char piece[1 << 16];
            for (std::uint32_t left = length; left > 0;) {
                const std::size_t size = std::min<std::size_t>(left, sizeof piece);
                if (!source.Read(piece, size)) throw Failure(cutShort);
                crc = static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(piece), size));
                if (text) data.append(piece, size);
                left -= static_cast<std::uint32_t>(size);
            }
            char stored[4];
            if (!source.Read(stored, sizeof stored)) throw Failure(cutShort);
            if (crc != Be32At(std::string_view(stored, 4), 0))
                throw Failure("the PNG file is damaged: the " + PrintableText(type) + " chunk at byte " +
                              std::to_string(at) + " fails its CRC");
            if (text) texts.push_back(ReadTextChunk(type, data));
        }
        if (type == "IEND") return texts;
        at += 12 + std::uint64_t{length};
    }
}

std::vector<PictureText> ReadPngTexts(std::string_view png) {
    MemorySource source(png);
    return ReadPngTexts(source, PngReading::WholeFile);
}

std::vector<std::uint8_t> EncodePicture(const Image& image, PictureFormat format,
                                        const std::vector<PictureText>& texts) {
    return format == PictureFormat::Png ? EncodePng(image, texts) : EncodeBmp(image);
}

}  // namespace tessaro
