/*
 * Tests reading a recipe back out of a picture file. The fixture builds one recipe and encodes it
 * two ways, as a PNG carrying the recipe's texts and as a JSON scene dump. Each test then expects
 * RecipeOfFile (bytes held in memory) and ReadRecipeFile (a path on disk) to return that same
 * recipe. A parameterised suite damages or replaces those files and expects the exact Failure
 * message by both routes. The last tests check that reading stays bounded and refuses streams, and
 * that operating-system errors are passed on as text.
 */
#include "program/recipe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "program/picture_setup.h"
#include "program/recipe_texts.h"
#include "render/picture_file.h"
#include "scene/failure.h"
#include "support/save_fixture.h"

namespace tessaro::test {
namespace {

// Copies the bytes one for one into a string, NULs included, so encoded PNGs can be searched, cut
// and compared as text.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A picture's recipe, and its PNG and scene dump as tessaro-render writes them.
class RecipeFile : public SaveTest {
protected:
    // The base SetUp runs first; the recipe's values below are the texts that the damage cases
    // search for in the dump ("4711", "width": 96, "samples": 3 and the seed's hex).
    void SetUp() override {
        SaveTest::SetUp();
        recipe.dataNumber = "4711";
        recipe.SelectCode(List::Quality, "2");
        recipe.SelectCode(List::ObjectCount, "7");
        // One keyword sets three lists at once, X -5, Y 10 and Z 1; Z 1 is one of the eye's
        // offered values.
        SetKeywordValue(recipe, *FindListKeyword("eye"), "-5,10,1");
        // With spheres off, the dump's switches read [1, 0, 1], which the SwitchTwo and SwitchText
        // cases replace.
        recipe.switches.spheres = false;
        recipe.window = {96, 54};
        recipe.seed = 0x0123456789ABCDEFull;
        recipe.samples = 3;
        // The PNG is built from the recipe alone, but the dump also needs the scene, view and
        // render settings that SetUpPicture derives from it.
        png = Png(recipe);
        const PictureSetup setup = SetUpPicture(recipe);
        dump = RecipeDumpJson(recipe, setup.renderSettings, setup.scene, setup.view);
    }

    // Puts a Software text first, then the recipe's own texts, over a blank 96x54 image; the
    // software argument lets a test name another writer.
    static std::string Png(const Recipe& recipe, const std::string& software = "tessaro-render 1.0.0") {
        std::vector<PictureText> texts{{"Software", software}};
        for (PictureText& t : RecipeTexts(recipe)) texts.push_back(std::move(t));
        return AsText(EncodePng(Image(96, 54), texts));
    }

    // The temporary ofstream is destroyed, and so flushed and closed, at the end of its statement,
    // so the file is complete before its path is returned.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }

    Recipe recipe;
    std::string png, dump;
};

// Both encodings must give back the recipe equal field for field, both from memory and from disk.
TEST_F(RecipeFile, PngAndDumpHoldTheRecipe) {
    EXPECT_EQ(RecipeOfFile(png), recipe);
    EXPECT_EQ(RecipeOfFile(dump), recipe);
    // Whitespace before the JSON object still reads as a dump.
    EXPECT_EQ(RecipeOfFile("\n  " + dump), recipe);
    // RegularOnly suffices here because Write makes plain files.
    EXPECT_EQ(ReadRecipeFile(Write("a.png", png), FileKinds::RegularOnly), recipe);
    EXPECT_EQ(ReadRecipeFile(Write("a.json", dump), FileKinds::RegularOnly), recipe);
    // The desktop program's smooth save names itself by its title.
    EXPECT_EQ(RecipeOfFile(Png(recipe, "Tessaro Ver1.0")), recipe);
    // A term drawn alone, from one trace a pixel, is named in both.
    recipe.component = Component::Depth;
    // Depth goes only with one sample (see ProblemsAreSaid), so samples drops from 3 to 1 before
    // the term is drawn alone.
    recipe.samples = 1;
    EXPECT_EQ(RecipeOfFile(Png(recipe)), recipe);
    const PictureSetup setup = SetUpPicture(recipe);
    EXPECT_EQ(RecipeOfFile(RecipeDumpJson(recipe, setup.renderSettings, setup.scene, setup.view)), recipe);
}

// Dumps written before codes existed hold the lists as the window showed
// them, in Japanese; one made by hand may hold them in English.
TEST_F(RecipeFile, DumpListsInEitherLanguage) {
    // Swaps the quality item's Japanese text in the dump for its English text.
    std::string english = dump;
    const std::string japanese = ItemText(List::Quality, recipe.Choice(List::Quality), Texts(Language::Japanese));
    english.replace(english.find(japanese), japanese.size(),
                    ItemText(List::Quality, recipe.Choice(List::Quality), Texts(Language::English)));
    // Proves the dump did hold the Japanese text, so the read below really meets the English one.
    EXPECT_NE(english, dump);
    EXPECT_EQ(RecipeOfFile(english), recipe);
}

// name is used both as the test's name and for printing; file builds the bad bytes from the
// fixture's png and dump; error is the exact expected message.
struct BadFileCase {
    const char* name;
    std::function<std::string(const std::string& png, const std::string& dump)> file;
    std::string error;
    friend void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }
};

// Each case gets a fresh fixture, so every file lambda sees the same untouched png and dump.
class BadFile : public RecipeFile, public testing::WithParamInterface<BadFileCase> {};

// Every case runs twice, from memory and from a written file, and both routes must fail with the
// same text; a return without a throw is reported, and any other exception type escapes and fails
// the test.
TEST_P(BadFile, SaysWhatIsWrong) {
    const std::string bytes = GetParam().file(png, dump);
    for (bool fromDisk : {false, true}) {
        try {
            if (fromDisk) ReadRecipeFile(Write("file", bytes), FileKinds::RegularOnly);
            else RecipeOfFile(bytes);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), GetParam().error) << (fromDisk ? "read from disk" : "held in memory");
        }
    }
}

// Replaces only the first match; the check names a missing search text, since replace at npos
// would throw std::out_of_range instead.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The cases go roughly from foreign files, through damaged PNGs, to dumps that parse but break one
// rule each; every message is compared in full.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    testing::Values(
        BadFileCase{"Empty", [](auto&, auto&) { return std::string(); },
                    "neither a PNG written by Tessaro nor a scene dump"},
        BadFileCase{"Text", [](auto&, auto&) { return std::string("hello"); },
                    "neither a PNG written by Tessaro nor a scene dump"},
        BadFileCase{"Bmp", [](auto&, auto&) { return AsText(EncodeBmp(Image(2, 2))); },
                    "a BMP file holds no settings; re-make the picture from its PNG, its scene dump or its data "
                    "number"},
        BadFileCase{"PngOfAnotherProgram", [](auto&, auto&) { return AsText(EncodePng(Image(2, 2))); },
                    "this PNG was not written by Tessaro: it names no program"},
        BadFileCase{"PngOfAnotherProgramNamed",
                    [](auto&, auto&) {
                        // A Software text naming another program is quoted in the message.
                        return AsText(EncodePng(Image(2, 2), {{"Software", "paint 2"}}));
                    },
                    "this PNG was not written by Tessaro but by paint 2"},
        BadFileCase{"PngWithoutAList",
                    [](auto&, auto&) {
                        // A Software text of tessaro-render without any recipe texts fails on the
                        // data setting.
                        return AsText(EncodePng(Image(2, 2), {{"Software", "tessaro-render 1"}}));
                    },
                    "it has no data setting"},
        BadFileCase{"PngCutInItsTexts", [](auto& png, auto&) { return png.substr(0, png.find("quality") + 3); },
                    "the PNG file is cut short in its tEXt chunk"},
        BadFileCase{"PngCutInItsImage", [](auto& png, auto&) { return png.substr(0, png.size() - 20); },
                    "the PNG file is cut short in its IDAT chunk"},
        BadFileCase{"PngTextFailingItsCrc", [](auto& png, auto&) { return Replaced(png, "quality", "qualitz"); },
                    "the PNG file is damaged: the tEXt chunk at byte 108 fails its CRC"},
        BadFileCase{"NotJson", [](auto&, auto& dump) { return dump.substr(0, 20); },
                    "not a scene dump: parse error at line 2, column 19: syntax error while parsing value - "
                    "invalid string: missing closing quote; last read: '\"tessa'"},
        // Found by the fuzzer: a number beyond the doubles is another kind of error.
        BadFileCase{"NumberBeyondTheDoubles",
                    [](auto&, auto& dump) { return Replaced(dump, "\"width\": 96", "\"width\": 1e999"); },
                    "not a scene dump: number overflow parsing '1e999'"},
        BadFileCase{"JsonObjectOfAnotherProgram", [](auto&, auto&) { return std::string("{}"); },
                    "not a scene dump of tessaro-render: its format is not tessaro-scene-1"},
        BadFileCase{"OtherFormat",
                    [](auto&, auto& dump) { return Replaced(dump, "tessaro-scene-1", "tessaro-scene-2"); },
                    "not a scene dump of tessaro-render: its format is not tessaro-scene-1"},
        BadFileCase{"NoDataNumber", [](auto&, auto& dump) { return Replaced(dump, "\"dataNumber\"", "\"number\""); },
                    "the scene dump has no dataNumber"},
        BadFileCase{"DataNumberNotText", [](auto&, auto& dump) { return Replaced(dump, "\"4711\"", "4711"); },
                    "the scene dump's dataNumber is not a text"},
        BadFileCase{"ItemNotInItsList",
                    [](auto&, auto& dump) { return Replaced(dump, "\"  2:ミッドクオリティ\"", "\"  3:ミッド\""); },
                    "the scene dump's quality is not an item of its list"},
        BadFileCase{
            "SeventeenLists",
            [](auto&, auto& dump) { return Replaced(dump, "\"lists\": [\"  2:ミッドクオリティ\", ", "\"lists\": ["); },
            "the scene dump's lists are not 18 texts"},
        BadFileCase{"SwitchTwo", [](auto&, auto& dump) { return Replaced(dump, "[1, 0, 1]", "[1, 2, 1]"); },
                    "the scene dump's switches are not three values 0 or 1"},
        BadFileCase{"SwitchText", [](auto&, auto& dump) { return Replaced(dump, "[1, 0, 1]", "[1, \"0\", 1]"); },
                    "the scene dump's switches are not three values 0 or 1"},
        BadFileCase{"WidthZero", [](auto&, auto& dump) { return Replaced(dump, "\"width\": 96", "\"width\": 0"); },
                    "the scene dump's width is not a whole number from 1 to 32767"},
        BadFileCase{"WidthBeyond32Bits",
                    [](auto&, auto& dump) { return Replaced(dump, "\"width\": 96", "\"width\": 4294967297"); },
                    "the scene dump's width is not a whole number from 1 to 32767"},
        BadFileCase{"HeightReal",
                    [](auto&, auto& dump) { return Replaced(dump, "\"height\": 54", "\"height\": 54.5"); },
                    "the scene dump's height is not a whole number from 1 to 32767"},
        BadFileCase{"SamplesNine", [](auto&, auto& dump) { return Replaced(dump, "\"samples\": 3", "\"samples\": 9"); },
                    "the scene dump's samples is not a whole number from 1 to 8"},
        BadFileCase{"SeedNumber",
                    [](auto&, auto& dump) { return Replaced(dump, "\"0x0123456789ABCDEF\"", "81985529216486895"); },
                    "the scene dump's seed is not a text"},
        BadFileCase{"SeedNotHex",
                    [](auto&, auto& dump) { return Replaced(dump, "\"0x0123456789ABCDEF\"", "\"0xNOPE\""); },
                    "the scene dump's seed 0xNOPE is not a seed"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// Only what the recipe needs is read: of a PNG its texts (the image data is
// passed over, also when it claims a gigabyte), of anything else a bounded
// start. What is no regular file is refused before a byte is read, when
// asked so.
TEST_F(RecipeFile, ReadsNoMoreThanTheRecipeNeeds) {
    // A PNG whose image data is a gigabyte of nothing: a hole in the file.
    const std::size_t idat = png.find("IDAT") - 4;
    // Keeps the PNG up to its first IDAT chunk; the 4 is the chunk's length field, which comes
    // before the type "IDAT".
    const std::string path = Write("huge.png", png.substr(0, idat));
    {
        // Append mode makes each write land at the current end of the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        // 1 << 30 is 1073741824 bytes of image data.
        constexpr std::uint32_t length = 1u << 30;
        // A PNG chunk head: the length in big-endian order, then the four type bytes.
        const unsigned char head[8] = {
            length >> 24, (length >> 16) & 0xFF, (length >> 8) & 0xFF, length & 0xFF, 'I', 'D', 'A', 'T'};
        ASSERT_EQ(::write(fd, head, sizeof head), 8);
        // Extends the file with zeros up to the end of the claimed data without writing them.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(idat + 8 + length)), 0);
        // Checks that the size is exactly the header plus the claimed data, so the tail written
        // next follows the gigabyte.
        ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(idat + 8 + length));
        // The data's CRC (not checked when only the texts are read), then the end.
        const std::string end = std::string(4, '\0') + png.substr(png.size() - 12);
        // Four zero bytes stand in the data's CRC place, then the last 12 bytes of the real PNG,
        // its IEND chunk.
        ASSERT_EQ(::write(fd, end.data(), end.size()), static_cast<ssize_t>(end.size()));
        ::close(fd);
    }
    // Succeeds only if the reader skips the gigabyte instead of reading or checking it.
    EXPECT_EQ(ReadRecipeFile(path, FileKinds::RegularOnly), recipe);

    // A dump larger than any Tessaro writes.
    const std::string big = Write("big.json", "{" + std::string(MaxSceneDumpBytes, ' ') + "}");
    // The file is MaxSceneDumpBytes plus its two braces, two bytes over the limit.
    try {
        ReadRecipeFile(big, FileKinds::RegularOnly);
        ADD_FAILURE() << "read";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "larger than any scene dump Tessaro writes");
    }

    // A device and a FIFO without a writer: refused at once when only a
    // regular file will do; a device read as a stream is read no further
    // than it takes to tell it is none of ours.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // A blocking open of a FIFO with no writer waits for one, so this loop ends only if the
    // refusal comes without such an open.
    for (const std::string& stream : {std::string("/dev/zero"), Path("fifo")}) {
        try {
            ReadRecipeFile(stream, FileKinds::RegularOnly);
            ADD_FAILURE() << stream;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), "not a regular file; only a PNG or a scene dump can be opened");
        }
    }
    // Taken as a stream, /dev/zero still fails, because its zeros are neither a PNG nor a dump.
    EXPECT_THROW(ReadRecipeFile("/dev/zero", FileKinds::AnyStream), Failure);

    // A PNG through a pipe, its image data read and passed over.
    int pipeEnds[2];
    // The whole PNG is written before any read, so it must fit in the pipe's buffer; closing the
    // write end gives the reader its end of file.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::write(pipeEnds[1], png.data(), png.size()), static_cast<ssize_t>(png.size()));
    ::close(pipeEnds[1]);
    // The read end is opened by its /dev/fd path, so the image data can only be read and dropped,
    // not skipped by seeking.
    EXPECT_EQ(ReadRecipeFile("/dev/fd/" + std::to_string(pipeEnds[0]), FileKinds::AnyStream), recipe);
    ::close(pipeEnds[0]);
}

// The message is "cannot be read: " followed by the system's text for the error.
TEST_F(RecipeFile, SaysWhyItCannotRead) {
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/x.png", "cannot be read: No such file or directory"},
        {"/", "cannot be read: Is a directory"},
    };
    for (const auto& [path, message] : cases) {
        try {
            ReadRecipeFile(path, FileKinds::AnyStream);
            ADD_FAILURE() << path;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace tessaro::test
