// Picture files: a finished picture as a 24-bit BMP or as an 8-bit RGB PNG
// that carries the settings it was made with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/image.h"

namespace tessaro {

enum class PictureFormat { Bmp, Png };

// One text of a PNG file: a keyword (printable ASCII) and its text (UTF-8).
struct PictureText {
    std::string keyword;
    std::string text;
};

// An uncompressed 24-bit Windows bitmap: BITMAPINFOHEADER, rows bottom-up,
// blue-green-red, each row padded to a multiple of 4 bytes; 96 dpi.
// Throws Failure for an empty picture or one too large for the format.
std::vector<std::uint8_t> EncodeBmp(const Image& image);

// Where the parts of the BMP file of a W x H picture lie, for writing them
// at their places in any order; EncodeBmp puts them together.
struct BmpLayout {
    static constexpr std::size_t HeaderSize = 14 + 40;
    int width = 0, height = 0;
    std::size_t rowSize = 0;  // bytes of a row, its padding included

    std::uint64_t FileSize() const { return HeaderSize + rowSize * static_cast<std::uint64_t>(height); }
    // Where pixel row y starts: the rows run bottom-up.
    std::uint64_t RowOffset(int y) const {
        return HeaderSize + rowSize * static_cast<std::uint64_t>(height - 1 - y);
    }
};

// Throws Failure for an empty picture or one too large for the format.
BmpLayout BmpLayoutOf(int width, int height);
// The file's first HeaderSize bytes.
std::vector<std::uint8_t> BmpHeader(const BmpLayout& layout);
// Pixel row `colours` (layout.width of them) as the file holds it, into
// `out`: layout.rowSize bytes, the padding 0.
void PutBmpRow(const BmpLayout& layout, const std::uint32_t* colours, std::uint8_t* out);

// An 8-bit RGB PNG, not interlaced, every row with filter 0, the image data
// deflated by zlib, marked as sRGB (perceptual intent). Each text becomes a tEXt chunk, or an iTXt chunk when it
// is not plain ASCII; a text reads back as it was written, control
// characters included, unless it holds bytes that are not UTF-8: those are
// written as \xNN. Throws Failure for an empty picture.
std::vector<std::uint8_t> EncodePng(const Image& image, const std::vector<PictureText>& texts = {});

// The picture in the given format; a BMP has no room for the texts.
std::vector<std::uint8_t> EncodePicture(const Image& image, PictureFormat format,
                                        const std::vector<PictureText>& texts = {});

// Bytes read front to back: a file, or one held in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly `size` bytes into `out`; false when the bytes end first.
    // Throws Failure when they cannot be read.
    virtual bool Read(char* out, std::size_t size) = 0;
    // Passes over `size` bytes; false when the bytes end first.
    virtual bool Skip(std::size_t size) = 0;
};

enum class PngReading {
    WholeFile,  // every chunk read and its CRC checked
    TextsOnly,  // only the text chunks read and checked; the rest passed over
};

// The texts of a PNG file, in file order: tEXt (Latin-1, given as UTF-8),
// zTXt and iTXt, compressed or not, up to IEND; the image data is not
// decoded. Throws Failure, saying what is wrong, for anything that is not a
// whole PNG file: a chunk cut short, one failing its CRC (every chunk for a
// whole file, the text chunks otherwise). Read texts-only, a text larger
// than any Tessaro writes is refused, so that the memory taken is bounded
// whatever the file.
std::vector<PictureText> ReadPngTexts(ByteSource& source, PngReading reading);
// A whole PNG file held in memory.
std::vector<PictureText> ReadPngTexts(std::string_view png);

}  // namespace tessaro
