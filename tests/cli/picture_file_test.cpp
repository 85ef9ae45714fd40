#include "render/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scene/conversions.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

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
    const Bytes expected{0xFF, 0, 0, 3, 2, 1, 0, 0,  //
                         0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(pixels, expected);
}

TEST(EncodeBmp, RowsArePaddedToFourBytes) {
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

TEST(Crc32, KnownValues) {
    const char* check = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);
    // Continuing a CRC over a second piece equals the CRC of the whole.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(check);
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
}

struct PngChunk {
    std::string type;
    Bytes data;
    std::uint32_t crc;
};

std::vector<PngChunk> Chunks(const Bytes& png) {
    std::vector<PngChunk> chunks;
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

// The bytes inside a zlib stream of stored deflate blocks, checked block by
// block; no inflate needed.
Bytes StoredBlocks(const Bytes& zlib) {
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
    Bytes raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        last = zlib.at(at) == 1;
        EXPECT_TRUE(zlib[at] == 0 || zlib[at] == 1) << "block type at " << at;
        const std::uint32_t length = Le16(zlib, at + 1);
        EXPECT_EQ(length ^ Le16(zlib, at + 3), 0xFFFFu);
        raw.insert(raw.end(), zlib.begin() + static_cast<long>(at) + 5,
                   zlib.begin() + static_cast<long>(at + 5 + length));
        at += 5 + length;
    }
    // Adler-32, one byte at a time.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Be32(zlib, at), b << 16 | a);
    EXPECT_EQ(at + 4, zlib.size());
    return raw;
}

Bytes ImageData(const std::vector<PngChunk>& chunks) {
    Bytes zlib;
    for (const PngChunk& c : chunks)
        if (c.type == "IDAT") zlib.insert(zlib.end(), c.data.begin(), c.data.end());
    return StoredBlocks(zlib);
}

TEST(EncodePng, SignatureHeaderAndPixels) {
    const Bytes png = EncodePng(TwoByTwo());
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));

    const std::vector<PngChunk> chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    const Bytes header{0, 0, 0, 2, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[0].data, header);
    Bytes typed{'I', 'H', 'D', 'R'};
    typed.insert(typed.end(), header.begin(), header.end());
    EXPECT_EQ(chunks[0].crc, Crc32(typed.data(), typed.size()));
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().crc, 0xAE426082u);  // the CRC of every IEND chunk

    // Top row first, each row a filter byte 0 and red-green-blue.
    const Bytes expected{0, 255, 0, 0, 0, 255, 0,  //
                         0, 0, 0, 255, 1, 2, 3};
    EXPECT_EQ(ImageData(chunks), expected);
}

TEST(EncodePng, LargePictureSpansBlocksAndChunks) {
    // 700 x 500 makes 1 050 500 bytes of image data: 17 stored blocks over
    // two IDAT chunks.
    Image image(700, 500);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.Set(x, y, PackColour(x % 256, y % 256, (x + y) % 256));
    const std::vector<PngChunk> chunks = Chunks(EncodePng(image));
    int idats = 0;
    for (const PngChunk& c : chunks) {
        idats += c.type == "IDAT";
        Bytes typed(c.type.begin(), c.type.end());
        typed.insert(typed.end(), c.data.begin(), c.data.end());
        EXPECT_EQ(c.crc, Crc32(typed.data(), typed.size())) << c.type;
    }
    EXPECT_EQ(idats, 2);
    const Bytes raw = ImageData(chunks);
    ASSERT_EQ(raw.size(), 500u * (1 + 3 * 700));
    const std::size_t row = 1 + 3 * 700, pixel = 1 + 3 * 699;  // pixel (699, 321)
    EXPECT_EQ(raw[321 * row], 0);
    EXPECT_EQ(raw[321 * row + pixel], 699 % 256);
    EXPECT_EQ(raw[321 * row + pixel + 1], 321 % 256);
    EXPECT_EQ(raw[321 * row + pixel + 2], (699 + 321) % 256);
}

class SaveTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tessaro-save-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

TEST_F(SaveTest, FormatFollowsTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "\x89PNG"}, {"b.PNG", "\x89PNG"}, {"c.Png", "\x89PNG"},
        {"d.bmp", "BM"},      {"e", "BM"},          {"f.png.bmp", "BM"}};
    for (auto [name, magic] : cases) {
        SavePicture(TwoByTwo(), Path(name));
        EXPECT_EQ(Contents(Path(name)).substr(0, std::strlen(magic)), magic) << name;
    }
}

TEST_F(SaveTest, ReplacesTheFileWholeAndLeavesNoTemporary) {
    SaveBytesAtomically(Path("report.txt"), "first version, longer than the second");
    SaveBytesAtomically(Path("report.txt"), "second");
    EXPECT_EQ(Contents(Path("report.txt")), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"report.txt"});
}

TEST_F(SaveTest, NewFileGetsTheUsualPermissions) {
    const mode_t old = ::umask(022);
    SaveBytesAtomically(Path("x.json"), "{}");
    ::umask(old);
    EXPECT_EQ(fs::status(Path("x.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(SaveTest, MissingFolderThrowsNamingPathAndReason) {
    const std::string path = Path("missing/picture.bmp");
    try {
        SavePicture(TwoByTwo(), path);
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(SaveTest, FailedRenameRemovesTheTemporary) {
    // The target is a folder: the temporary is written, the rename fails.
    fs::create_directory(Path("picture.bmp"));
    EXPECT_THROW(SavePicture(TwoByTwo(), Path("picture.bmp")), Failure);
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
    EXPECT_TRUE(fs::is_directory(Path("picture.bmp")));
}

TEST_F(SaveTest, NewFileNeverReplacesAnExistingOne) {
    EXPECT_TRUE(SaveBytesAsNewFile(Path("a.BMP"), "first"));
    EXPECT_FALSE(SaveBytesAsNewFile(Path("a.BMP"), "second"));
    EXPECT_EQ(Contents(Path("a.BMP")), "first");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.BMP"});
    EXPECT_THROW(SaveBytesAsNewFile(Path("missing/b.BMP"), "x"), Failure);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.BMP"});
}

TEST_F(SaveTest, ReadOnlyFolderThrowsAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write into any folder";
    SaveBytesAtomically(Path("picture.bmp"), "old");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(SavePicture(TwoByTwo(), Path("picture.bmp")), Failure);
    EXPECT_EQ(Contents(Path("picture.bmp")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

}  // namespace
}  // namespace tessaro
