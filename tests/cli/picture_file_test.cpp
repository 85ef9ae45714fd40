/*
 * Checks the BMP and PNG encoders byte by byte: BMP headers and padded bottom-up rows, the PNG
 * signature, chunks and CRCs, the inflated image data, the split into several IDAT chunks, and how
 * picture texts become tEXt or iTXt chunks. Small readers here cut a PNG into chunks and inflate
 * its IDAT data with zlib.
 */
#include "render/picture_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "scene/conversions.h"

namespace tessaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian reads of BMP header fields; the top byte is cast first so that shifting 255 by 24
// does not overflow an int.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t Le16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Be32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// 2 x 2: red, green on the top row; blue, (1, 2, 3) below.
Image TwoByTwo() {
    Image image(2, 2);
    image.Set(0, 0, PackColour(255, 0, 0));
    image.Set(1, 0, PackColour(0, 255, 0));
    image.Set(0, 1, PackColour(0, 0, 255));
    image.Set(1, 1, PackColour(1, 2, 3));
    return image;
}

TEST(EncodeBmp, TwoByTwoPicture) {
    const Bytes bmp = EncodeBmp(TwoByTwo());
    // 54 header bytes, then two rows of 2*3 = 6 pixel bytes, each padded to 8.
    ASSERT_EQ(bmp.size(), 54u + 2 * 8);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Le32(bmp, 2), 70u);   // file size
    EXPECT_EQ(Le32(bmp, 10), 54u);  // pixel data offset
    EXPECT_EQ(Le32(bmp, 14), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(Le32(bmp, 18), 2u);   // width
    EXPECT_EQ(Le32(bmp, 22), 2u);   // height, positive: bottom-up
    EXPECT_EQ(Le16(bmp, 26), 1u);   // planes
    EXPECT_EQ(Le16(bmp, 28), 24u);  // bits per pixel
    EXPECT_EQ(Le32(bmp, 30), 0u);   // uncompressed
    EXPECT_EQ(Le32(bmp, 34), 16u);  // pixel data size
    // Bottom row first, blue-green-red, each row padded to 8 bytes.
    const Bytes pixels(bmp.begin() + 54, bmp.end());
    // Bottom row: blue as FF,0,0 and (1,2,3) as 3,2,1; then the top row's red and green; two zero
    // bytes pad each row.
    const Bytes expected{0xFF, 0, 0, 3, 2, 1, 0, 0,  //
                         0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

TEST(EncodeBmp, RowsArePaddedToFourBytes) {
    // Pairs of width and row stride, the stride being 3*width rounded up to a multiple of 4: 641*3
    // = 1923 becomes 1924.
    const std::pair<int, std::size_t> rows[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}, {641, 1924}};
    for (auto [width, stride] : rows) {
        const Bytes bmp = EncodeBmp(Image(width, 3, PackColour(9, 9, 9)));
        EXPECT_EQ(bmp.size(), 54 + 3 * stride) << width;
        EXPECT_EQ(Le32(bmp, 2), bmp.size()) << width;
    }
}

TEST(PictureFile, EmptyPictureIsAFailure) {
    EXPECT_THROW(EncodeBmp(Image()), Failure);
    EXPECT_THROW(EncodePng(Image(0, 5)), Failure);
}

struct PngChunk {
    std::string type;
    Bytes data;
    std::uint32_t crc;
};

std::vector<PngChunk> Chunks(const Bytes& png) {
    std::vector<PngChunk> chunks;
    // Past the 8-byte signature each chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, 12 bytes plus the data; reading stops once fewer than 12 bytes are left.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = Be32(png, at);
        PngChunk chunk{std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8),
                       Bytes(png.begin() + static_cast<long>(at) + 8,
                             png.begin() + static_cast<long>(at + 8 + length)),
                       Be32(png, at + 8 + length)};
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// The image data of a PNG: the IDAT chunks joined and inflated.
Bytes ImageData(const std::vector<PngChunk>& chunks, std::size_t rawSize) {
    Bytes zlib;
    for (const PngChunk& c : chunks)
        if (c.type == "IDAT") zlib.insert(zlib.end(), c.data.begin(), c.data.end());
    // One spare byte lets a stream one byte too long still inflate, so the returned length, not an
    // error, shows the mismatch.
    Bytes raw(rawSize + 1);
    uLongf size = raw.size();
    EXPECT_EQ(::uncompress(raw.data(), &size, zlib.data(), zlib.size()), Z_OK);
    raw.resize(size);
    return raw;
}

// The CRC covers the type and the data but not the length, as PNG defines it.
std::uint32_t ChunkCrc(const PngChunk& c) {
    Bytes typed(c.type.begin(), c.type.end());
    typed.insert(typed.end(), c.data.begin(), c.data.end());
    return static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size())));
}

TEST(EncodePng, SignatureHeaderAndPixels) {
    const Bytes png = EncodePng(TwoByTwo());
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    const std::vector<PngChunk> chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    // IHDR: width 2 and height 2 big-endian, then bit depth 8, colour type 2 (RGB), and
    // compression, filter and interlace all 0.
    const Bytes header{0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, header);
    for (const PngChunk& c : chunks) EXPECT_EQ(c.crc, ChunkCrc(c)) << c.type;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().crc, 0xAE426082u);  // the CRC of every IEND chunk

    // Top row first, each row a filter byte 0 and red-green-blue.
    const Bytes expected{0, 255, 0, 0, 0, 255, 0,  //
                         0, 0, 0, 255, 1, 2, 3};
    EXPECT_EQ(ImageData(chunks, expected.size()), expected);
}

TEST(EncodePng, NoisyPictureSpansChunks) {
    // 700 x 500 of noise barely compresses: more than the 1 MiB of one IDAT chunk.
    Image image(700, 500);
    // A linear congruential sequence gives noise that barely compresses; the shift keeps its upper
    // 24 bits as the colour.
    std::uint32_t noise = 4711;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            image.Set(x, y, noise >> 8);
        }
    const std::vector<PngChunk> chunks = Chunks(EncodePng(image));
    int idats = 0;
    for (const PngChunk& c : chunks) {
        idats += c.type == "IDAT";
        EXPECT_EQ(c.crc, ChunkCrc(c)) << c.type;
    }
    // Raw data is 500 * (1 + 3*700) = 1,050,500 bytes, past the 1,048,576 of one chunk, so the
    // test expects exactly two IDAT chunks.
    EXPECT_EQ(idats, 2);
    const std::size_t row = 1 + 3 * 700;
    const Bytes raw = ImageData(chunks, 500 * row);
    ASSERT_EQ(raw.size(), 500 * row);
    // Samples the first, a middle and the last row at both edges; each row must also start with
    // filter byte 0.
    for (int y : {0, 321, 499})
        for (int x : {0, 1, 699}) {
            const std::uint32_t c = image.At(x, y);
            const std::size_t at = static_cast<std::size_t>(y) * row + 1 + 3 * static_cast<std::size_t>(x);
            EXPECT_EQ(raw[static_cast<std::size_t>(y) * row], 0);
            EXPECT_EQ((Bytes{raw[at], raw[at + 1], raw[at + 2]}),
                      (Bytes{static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                             static_cast<std::uint8_t>(BlueOf(c))}))
                << x << "," << y;
        }
}

TEST(EncodePng, FlatPictureIsSmall) {
    // A quality-32 picture is made of large single-colour blocks.
    Image image(1920, 1080);
    for (int y = 0; y < 1080; y += 32)
        for (int x = 0; x < 1920; x += 32) image.Fill(x, y, x + 32, y + 32, PackColour(x % 256, y % 256, 7));
    const Bytes png = EncodePng(image);
    // The raw image data is 1080 * (1 + 3*1920) = 6,221,880 bytes; the flat blocks must let
    // deflate bring the whole file under 100,000.
    EXPECT_LT(png.size(), 100'000u);
    const Bytes raw = ImageData(Chunks(png), 1080 * (1 + 3 * 1920));
    EXPECT_EQ(raw.size(), 1080u * (1 + 3 * 1920));
}

struct TextCase {
    const char* name;
    PictureText text;
    std::string type;
    Bytes data;
};

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class PngText : public testing::TestWithParam<TextCase> {};

TEST_P(PngText, BecomesAChunkBeforeTheImageData) {
    const std::vector<PngChunk> chunks = Chunks(EncodePng(TwoByTwo(), {GetParam().text}));
    // The encoder puts the one text between IHDR and the first IDAT, giving four chunks.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[1].type, GetParam().type);
    EXPECT_EQ(chunks[1].data, GetParam().data);
    EXPECT_EQ(chunks[1].crc, ChunkCrc(chunks[1]));
    EXPECT_EQ(chunks[2].type, "IDAT");
}

// tEXt is keyword, NUL, text: 8+1+20 = 29 bytes. iTXt adds after the NUL a compression flag and
// method, both 0, and an empty language and translated keyword, each NUL-ended: 9 bytes plus 6 for
// two 3-byte characters = 15. An escape is written as the four characters \x1B, giving 5 + 8 = 13.
INSTANTIATE_TEST_SUITE_P(
    Texts, PngText,
    testing::Values(
        TextCase{"Ascii", {"Software", "tessaro-render 1.0.0"}, "tEXt",
                 BytesOf(std::string_view("Software\0tessaro-render 1.0.0", 29))},
        // Japanese is UTF-8, which tEXt (Latin-1) cannot hold.
        TextCase{"Japanese", {"data", "番号"}, "iTXt", BytesOf(std::string_view("data\0\0\0\0\0番号", 15))},
        TextCase{"ControlCharacters", {"data", "1\x1B[2J"}, "tEXt",
                 BytesOf(std::string_view("data\0" "1\\x1B[2J", 13))},
        TextCase{"Empty", {"data", ""}, "tEXt", BytesOf(std::string_view("data\0", 5))}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// PNG keywords are 1 to 79 Latin-1 characters with no leading, trailing or doubled spaces; a tab
// or a character outside Latin-1 is refused too, and 79 'k's pass where 80 do not.
TEST(EncodePng, RefusesKeywordsThePngFormatDoesNot) {
    for (const char* keyword : {"", " lead", "trail ", "two  spaces", "番号", "tab\there"})
        EXPECT_THROW(EncodePng(TwoByTwo(), {{keyword, "x"}}), Failure) << keyword;
    EXPECT_THROW(EncodePng(TwoByTwo(), {{std::string(80, 'k'), "x"}}), Failure);
    EXPECT_NO_THROW(EncodePng(TwoByTwo(), {{std::string(79, 'k'), "x"}}));
}

}  // namespace
}  // namespace tessaro
