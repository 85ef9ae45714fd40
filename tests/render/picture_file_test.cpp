/*
 * Tests the BMP and PNG encoders and the PNG text reader. The encoders are checked byte by byte
 * through small helpers: they read little- and big-endian integers, split a PNG into its chunks,
 * recompute each chunk's CRC with zlib and inflate the joined IDAT data. ReadPngTexts is given
 * PNGs built by splicing hand-made chunks in right after the header, so it also sees chunk forms
 * the encoder never writes. Damaged files must raise Failure with a message that says what is
 * wrong. A counting byte source measures how much a texts-only read actually reads and how much it
 * skips.
 */
#include "render/picture_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "scene/conversions.h"

namespace tessaro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes at `at`, lowest byte first. The top byte is cast to unsigned before its shift,
// because a uint8_t promotes to int and 255 << 24 does not fit in a signed int.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Two bytes, lowest first; after int promotion the shift by 8 cannot leave the int range.
std::uint32_t Le16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
// Reads four bytes highest first, the order PNG uses for chunk lengths and CRCs; for example the
// bytes 00 00 00 0D give 13.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// 2 x 2: red, green on the top row; blue, (1, 2, 3) below.
Image TwoByTwo() {
    // The four colours all differ, and (1, 2, 3) has three unequal channels, so a swapped channel
    // order or a flipped row order in either encoder shows up as wrong bytes.
    Image image(2, 2);
    image.Set(0, 0, PackColour(255, 0, 0));
    image.Set(1, 0, PackColour(0, 255, 0));
    image.Set(0, 1, PackColour(0, 0, 255));
    image.Set(1, 1, PackColour(1, 2, 3));
    return image;
}

TEST(EncodeBmp, TwoByTwoPicture) {
    const Bytes bmp = EncodeBmp(TwoByTwo());
    // 54 header bytes (14 for the file header and 40 for the info header), then 2 rows; each row
    // is 2 pixels of 3 bytes, 6 bytes padded to 8.
    ASSERT_EQ(bmp.size(), 54u + 2 * 8);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // 54 + 16 = 70.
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
    // The bottom row comes first: blue written as B, G, R is FF 00 00, and (1, 2, 3) reversed is 3
    // 2 1, followed by two zero pad bytes. The top row follows: red is 00 00 FF and green is 00 FF
    // 00.
    const Bytes expected{0xFF, 0, 0, 3, 2, 1, 0, 0,  //
                         0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

TEST(EncodeBmp, RowsArePaddedToFourBytes) {
    // Each pair is a width and the stride it should get: width × 3 rounded up to a multiple of 4.
    // For example 1 → 3 → 4, 5 → 15 → 16 and 641 → 1923 → 1924.
    const std::pair<int, std::size_t> rows[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}, {641, 1924}};
    for (auto [width, stride] : rows) {
        const Bytes bmp = EncodeBmp(Image(width, 3, PackColour(9, 9, 9)));
        EXPECT_EQ(bmp.size(), 54 + 3 * stride) << width;
        // The size field in the header must match the real length at every width, padding
        // included.
        EXPECT_EQ(Le32(bmp, 2), bmp.size()) << width;
    }
}

// A picture with zero width or zero height makes either encoder throw Failure; no empty file is
// produced.
TEST(PictureFile, EmptyPictureIsAFailure) {
    EXPECT_THROW(EncodeBmp(Image()), Failure);
    EXPECT_THROW(EncodePng(Image(0, 5)), Failure);
}

// One chunk as it stands in a file. crc is the stored value, not a computed one, so tests compare
// it with ChunkCrc.
struct PngChunk {
    std::string type;
    Bytes data;
    std::uint32_t crc;
};

// Walks the chunks from byte 8, just past the signature. Each chunk takes 12 + length bytes: a
// 4-byte length, a 4-byte type, the data and a 4-byte CRC.
std::vector<PngChunk> Chunks(const Bytes& png) {
    std::vector<PngChunk> chunks;
    // The loop stops once fewer than 12 bytes remain, the size of an empty chunk such as IEND.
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
    // The spare byte makes the buffer larger than the expected data. Overlong data then shows as a
    // different size after the resize, or as a failed uncompress, instead of fitting exactly.
    Bytes raw(rawSize + 1);
    // uncompress reads the buffer's capacity from size and writes the inflated length back into
    // it.
    uLongf size = raw.size();
    EXPECT_EQ(::uncompress(raw.data(), &size, zlib.data(), zlib.size()), Z_OK);
    raw.resize(size);
    return raw;
}

// The PNG CRC covers the type and the data but not the length. zlib's crc32, started from 0, is
// the CRC-32 that PNG specifies.
std::uint32_t ChunkCrc(const PngChunk& c) {
    Bytes typed(c.type.begin(), c.type.end());
    typed.insert(typed.end(), c.data.begin(), c.data.end());
    return static_cast<std::uint32_t>(::crc32(0, typed.data(), static_cast<uInt>(typed.size())));
}

TEST(EncodePng, SignatureHeaderColourSpaceAndPixels) {
    const Bytes png = EncodePng(TwoByTwo());
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    const std::vector<PngChunk> chunks = Chunks(png);
    // IHDR, sRGB, IDAT and IEND: with no texts given, the 2 × 2 picture fits in a single IDAT
    // chunk.
    ASSERT_EQ(chunks.size(), 4u);
    // Width 2 and height 2 as big-endian 32-bit values, then bit depth 8, colour type 2 (RGB), and
    // the compression, filter and interlace methods, all 0.
    const Bytes header{0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, header);
    // sRGB, perceptual intent, before the image data as a viewer needs it.
    EXPECT_EQ(chunks[1].type, "sRGB");
    EXPECT_EQ(chunks[1].data, Bytes{0});
    EXPECT_EQ(chunks[1].crc, 0xAECE1CE9u);  // the CRC of every perceptual sRGB chunk
    EXPECT_EQ(chunks[2].type, "IDAT");
    // The stored CRC of every chunk must equal the one recomputed from its type and data.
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
    // A fixed linear congruential sequence, so the same noise is drawn on every run.
    std::uint32_t noise = 4711;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            // Shifting right by 8 leaves 24 bits, so each value is a colour with nothing in the
            // fourth byte.
            image.Set(x, y, noise >> 8);
        }
    const std::vector<PngChunk> chunks = Chunks(EncodePng(image));
    int idats = 0;
    for (const PngChunk& c : chunks) {
        idats += c.type == "IDAT";
        EXPECT_EQ(c.crc, ChunkCrc(c)) << c.type;
    }
    // The raw data is 500 × 2101 = 1,050,500 bytes, just over 1,048,576. Since noise barely
    // compresses, the encoder must split it into exactly two IDAT chunks.
    EXPECT_EQ(idats, 2);
    // One filter byte per row, then 3 bytes per pixel: 1 + 2100 = 2101.
    const std::size_t row = 1 + 3 * 700;
    const Bytes raw = ImageData(chunks, 500 * row);
    ASSERT_EQ(raw.size(), 500 * row);
    for (int y : {0, 321, 499})
        for (int x : {0, 1, 699}) {
            const std::uint32_t c = image.At(x, y);
            // Row start, then the filter byte, then 3 bytes per pixel. For example (699, 321)
            // lands at 321 · 2101 + 1 + 2097 = 676,519.
            const std::size_t at = static_cast<std::size_t>(y) * row + 1 + 3 * static_cast<std::size_t>(x);
            // Every sampled row uses filter type 0, so its bytes are the plain pixel values.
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
    // 1080 is not a multiple of 32, so the last row of blocks reaches past the bottom edge; Fill
    // clips it. x % 256 takes only 8 values because x steps by 32.
    for (int y = 0; y < 1080; y += 32)
        for (int x = 0; x < 1920; x += 32) image.Fill(x, y, x + 32, y + 32, PackColour(x % 256, y % 256, 7));
    const Bytes png = EncodePng(image);
    // The raw data is 1080 × 5761 = 6,221,880 bytes; large single-colour runs must deflate to
    // under 100,000.
    EXPECT_LT(png.size(), 100'000u);
    const Bytes raw = ImageData(Chunks(png), 1080 * (1 + 3 * 1920));
    EXPECT_EQ(raw.size(), 1080u * (1 + 3 * 1920));
}

// A text to encode, with the chunk type it must become and that chunk's exact data bytes.
struct TextCase {
    const char* name;
    PictureText text;
    std::string type;
    Bytes data;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class PngText : public testing::TestWithParam<TextCase> {};

// Five chunks: IHDR, sRGB, the text, IDAT and IEND. The text sits after sRGB and before the image
// data.
TEST_P(PngText, BecomesAChunkBeforeTheImageData) {
    const std::vector<PngChunk> chunks = Chunks(EncodePng(TwoByTwo(), {GetParam().text}));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[1].type, "sRGB");
    EXPECT_EQ(chunks[2].type, GetParam().type);
    EXPECT_EQ(chunks[2].data, GetParam().data);
    EXPECT_EQ(chunks[2].crc, ChunkCrc(chunks[2]));
    EXPECT_EQ(chunks[3].type, "IDAT");
}

// tEXt data is keyword, NUL, text. iTXt data is keyword, NUL, a compression flag of 0, a method of
// 0, an empty language tag with its NUL, an empty translated keyword with its NUL, then the UTF-8
// text, hence "data" followed by five zero bytes. For NotUtf8, the byte FF is written as the four
// characters \xFF, giving 4 + 1 + 5 = 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, PngText,
    testing::Values(
        TextCase{"Ascii", {"Software", "tessaro-render 1.0.0"}, "tEXt",
                 BytesOf(std::string_view("Software\0tessaro-render 1.0.0", 29))},
        // Japanese is UTF-8, which tEXt (Latin-1) cannot hold.
        TextCase{"Japanese", {"data", "番号"}, "iTXt", BytesOf(std::string_view("data\0\0\0\0\0番号", 15))},
        // Control characters go in as they are, so that the text reads back
        // the same; tEXt may not hold them.
        TextCase{"ControlCharacters", {"data", "\t1\x1B[2J"}, "iTXt",
                 BytesOf(std::string_view("data\0\0\0\0\0" "\t1\x1B[2J", 15))},
        // Bytes that are not UTF-8 fit in no text chunk: they are escaped.
        TextCase{"NotUtf8", {"data", "1\xFF"}, "tEXt", BytesOf(std::string_view("data\0" "1\\xFF", 10))},
        TextCase{"Empty", {"data", ""}, "tEXt", BytesOf(std::string_view("data\0", 5))}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Each keyword here is refused: an empty one, one with leading or trailing space, one with two
// spaces in a row, one that is not Latin-1, and one with a tab. The last two checks pin the length
// limit: 79 bytes pass and 80 are refused.
TEST(EncodePng, RefusesKeywordsThePngFormatDoesNot) {
    for (const char* keyword : {"", " lead", "trail ", "two  spaces", "番号", "tab\there"})
        EXPECT_THROW(EncodePng(TwoByTwo(), {{keyword, "x"}}), Failure) << keyword;
    EXPECT_THROW(EncodePng(TwoByTwo(), {{std::string(80, 'k'), "x"}}), Failure);
    EXPECT_NO_THROW(EncodePng(TwoByTwo(), {{std::string(79, 'k'), "x"}}));
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A chunk as it stands in a file: length, type, data and CRC.
std::string ChunkBytes(const std::string& type, std::string_view data) {
    // Writes a value as four bytes, highest first, the chunk length format that Be32 reads.
    auto be32 = [](std::size_t v) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift & 0xFF);
        return bytes;
    };
    // The CRC passed in as 0 is only a placeholder; ChunkCrc reads just the type and the data.
    return be32(data.size()) + type + std::string(data) + be32(ChunkCrc({type, Bytes(data.begin(), data.end()), 0}));
}

// compress writes a zlib stream, which is what zTXt and compressed iTXt chunks hold. compressBound
// gives room for the worst case, and size comes back as the real length.
std::string Deflated(std::string_view text) {
    uLongf size = ::compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(::compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uLong>(text.size())),
              Z_OK);
    out.resize(size);
    return out;
}

// A PNG of TwoByTwo with `chunks` put in after its header.
std::string PngWith(const std::string& chunks) {
    const std::string png = AsText(EncodePng(TwoByTwo()));
    // 8 bytes of signature plus the IHDR chunk (12 bytes of framing and 13 of data) make 33.
    // Chunks spliced in here stand right after IHDR, before sRGB.
    const std::size_t afterHeader = 8 + 12 + 13;
    return png.substr(0, afterHeader) + chunks + png.substr(afterHeader);
}

// Control characters, CR and LF, escape sequences, and a literal backslash text that looks like an
// escaped byte must all come back exactly as written, in the same order.
TEST(ReadPngTexts, GivesBackWhatTheEncoderWrote) {
    const std::vector<PictureText> texts{{"Software", "tessaro-render 1.0.0"},
                                         {"data", "番号 4711"},
                                         {"data", ""},
                                         {"data", "\t5"},
                                         {"data", "\n7\r"},
                                         {"data", "\x1B[2J"},
                                         {"data", "a\\x095"}};
    const std::vector<PictureText> read = ReadPngTexts(AsText(EncodePng(TwoByTwo(), texts)));
    ASSERT_EQ(read.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read[i].keyword, texts[i].keyword) << i;
        EXPECT_EQ(read[i].text, texts[i].text) << i;
    }
}

// The data "k\0\0" is keyword k, its NUL and compression method 0. Exactly 65,536 inflated bytes
// are accepted; the DamagedPng cases refuse 65,537.
TEST(ReadPngTexts, ReadsACompressedTextOfExactly64KiB) {
    const std::vector<PictureText> read =
        ReadPngTexts(PngWith(ChunkBytes("zTXt", std::string("k\0\0", 3) + Deflated(std::string(65536, 'a')))));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text.size(), 65536u);
}

// A tEXt byte E9 is Latin-1 and must come back as UTF-8 é. The first iTXt has flag 1 and method 0,
// language "ja" and a translated keyword, and its text is deflated. The second has flag 0, so its
// text follows as plain bytes after two NULs.
TEST(ReadPngTexts, ReadsTheFormsOtherToolsWrite) {
    const std::string chunks =
        ChunkBytes("tEXt", std::string_view("Author\0Ren\xE9", 11)) +  // Latin-1
        ChunkBytes("zTXt", std::string("Comment\0\0", 9) + Deflated("packed")) +
        ChunkBytes("iTXt", std::string("Title\0\1\0ja\0題\0", 15) + Deflated("絵")) +
        ChunkBytes("iTXt", std::string("Plain\0\0\0en\0\0", 12) + "text");
    const std::vector<PictureText> read = ReadPngTexts(PngWith(chunks));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].text, "René");
    EXPECT_EQ(read[1].keyword, "Comment");
    EXPECT_EQ(read[1].text, "packed");
    EXPECT_EQ(read[2].text, "絵");
    EXPECT_EQ(read[3].text, "text");
}

// A source in memory that counts what it hands out and what it passes over.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Read(char* out, std::size_t size) override {
        // at_ never passes bytes_.size(), so this subtraction cannot wrap. A request longer than
        // what remains fails and leaves the position where it was.
        if (size > bytes_.size() - at_) return false;
        std::copy_n(bytes_.data() + at_, size, out);
        at_ += size;
        read += size;
        return true;
    }
    bool Skip(std::size_t size) override {
        if (size > bytes_.size() - at_) return false;
        at_ += size;
        skipped += size;
        return true;
    }
    std::size_t read = 0, skipped = 0;

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// Read texts-only, a file's texts come back wherever they stand, and the
// rest is passed over unread: a damaged picture does not matter, an
// oversized text does.
TEST(ReadPngTexts, TextsOnlyPassesOverTheImageData) {
    Image noisy(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) noisy.Set(x, y, static_cast<std::uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF);
    std::string png = AsText(EncodePng(noisy, {{"data", "4711"}}));
    // A text after the image data, as some tools move them.
    png.insert(png.size() - 12, ChunkBytes("tEXt", std::string("late\0text", 9)));
    const std::size_t idat = png.find("IDAT");
    // Four bytes past the start of the type, then six more: one bit inside the IDAT data is
    // flipped, so that chunk's CRC fails.
    png[idat + 10] = static_cast<char>(png[idat + 10] ^ 1);  // the picture no longer matches its CRC

    CountingSource texts(png);
    const std::vector<PictureText> read = ReadPngTexts(texts, PngReading::TextsOnly);
    // The text the encoder wrote before the image data, and the one placed after it.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].text, "text");
    // More than nine tenths of the file is skipped, and under 200 bytes are read: chunk headers
    // and texts only.
    EXPECT_GT(texts.skipped, png.size() * 9 / 10);
    EXPECT_LT(texts.read, 200u);

    CountingSource whole(png);
    // A whole-file read checks the IDAT CRC too, so the flipped bit makes it fail.
    EXPECT_THROW(ReadPngTexts(whole, PngReading::WholeFile), Failure);

    // A text larger than any of ours is not read when only texts are.
    const std::string big = PngWith(ChunkBytes("tEXt", "k" + std::string(1, '\0') + std::string(2 << 20, 'a')));
    CountingSource bigTexts(big);
    try {
        ReadPngTexts(bigTexts, PngReading::TextsOnly);
        ADD_FAILURE() << "read";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "the PNG's tEXt text is larger than any Tessaro writes");
    }
    // The refusal comes after only a few bytes are read, so the chunk's data is never fetched.
    EXPECT_LT(bigTexts.read, 100u);
    // Read from a string, the same file gives back the whole 2 MiB text.
    EXPECT_EQ(ReadPngTexts(big).at(0).text.size(), std::size_t{2} << 20);
}

// damage turns the valid PNG into a broken one; error is the exact message it must raise.
struct DamageCase {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::string error;
    friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }
};

class DamagedPng : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPng, IsAFailureThatSaysWhy) {
    // One text, "data" with "4711", so the file holds a tEXt chunk at a known place.
    const std::string png = AsText(EncodePng(TwoByTwo(), {{"data", "4711"}}));
    try {
        ReadPngTexts(GetParam().damage(png));
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

// The tEXt chunk starts at byte 46: 8 bytes of signature, 25 of IHDR and 13 of sRGB (12 bytes of
// framing plus 1 byte of data). It runs 12 + 9 = 21 bytes to byte 67, so cutting at 60 ends inside
// it. NoEnd drops the 12-byte IEND chunk.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPng,
    testing::Values(
        DamageCase{"Empty", [](std::string) { return std::string(); }, "not a PNG file"},
        DamageCase{"Bmp", [](std::string) { return AsText(EncodeBmp(TwoByTwo())); }, "not a PNG file"},
        DamageCase{"CutInAChunk", [](std::string png) { return png.substr(0, 60); },
                   "the PNG file is cut short in its tEXt chunk"},
        DamageCase{"NoEnd", [](std::string png) { return png.substr(0, png.size() - 12); },
                   "the PNG file is cut short"},
        DamageCase{"FlippedByte",
                   [](std::string png) {
                       // The first "4711" is the tEXt data, so changing it breaks that chunk's
                       // CRC.
                       png[png.find("4711")] = '5';
                       return png;
                   },
                   "the PNG file is damaged: the tEXt chunk at byte 46 fails its CRC"},
        DamageCase{"HugeLength",
                   [](std::string png) {
                       // Bytes 46 to 49 are the tEXt length field; a length this large runs past
                       // the end of the file.
                       png.replace(46, 4, "\x7F\xFF\xFF\xFF");
                       return png;
                   },
                   "the PNG file is cut short in its tEXt chunk"},
        DamageCase{"TextBeforeHeader",
                   [](std::string png) { return png.substr(0, 8) + ChunkBytes("tEXt", std::string("a\0b", 3)) +
                                                png.substr(8); },
                   "the PNG file does not start with its header"},
        DamageCase{"NoKeyword",
                   [](std::string) { return PngWith(ChunkBytes("tEXt", std::string("\0text", 5))); },
                   "the PNG's tEXt chunk has no keyword"},
        DamageCase{"UnknownCompression",
                   [](std::string) { return PngWith(ChunkBytes("zTXt", std::string("k\0\x07xx", 5))); },
                   "the PNG's zTXt chunk has an unknown compression"},
        DamageCase{"BadDeflate",
                   [](std::string) { return PngWith(ChunkBytes("zTXt", std::string("k\0\0garbage", 10))); },
                   "the PNG's zTXt text is damaged"},
        // 64 KiB of text is far beyond any setting; a few bytes of deflate
        // would otherwise unpack to gigabytes.
        DamageCase{"TextTooLong",
                   [](std::string) {
                       // 70,000 inflated bytes is above the 65,536 limit.
                       return PngWith(ChunkBytes("zTXt", std::string("k\0\0", 3) + Deflated(std::string(70000, 'a'))));
                   },
                   "the PNG's zTXt text is longer than 64 KiB"},
        DamageCase{"TextOneByteTooLong",
                   [](std::string) {
                       // One byte over the 65,536 that ReadsACompressedTextOfExactly64KiB accepts.
                       return PngWith(ChunkBytes("zTXt", std::string("k\0\0", 3) + Deflated(std::string(65537, 'a'))));
                   },
                   "the PNG's zTXt text is longer than 64 KiB"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro
