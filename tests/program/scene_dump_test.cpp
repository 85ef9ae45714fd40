#include "scene/scene_dump.h"

#include <gtest/gtest.h>

#include "support/test_name.h"

#include <cstdlib>
#include <limits>
#include <sstream>

#include "program/settings.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "scene/random_source.h"

namespace tessaro::test {
namespace {

// Every number of a "[a, b, c]" line, read back with strtod.
std::vector<double> NumbersOf(const std::string& line) {
    std::vector<double> numbers;
    const char* p = line.c_str() + line.find('[') + 1;
    while (*p != ']' && *p != '\0') {
        char* end = nullptr;
        numbers.push_back(std::strtod(p, &end));
        EXPECT_NE(end, p) << line;
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    return numbers;
}

class SceneDump : public testing::Test {
protected:
    void SetUp() override {
        settings.dataNumber = "4711";
        settings.lists[List::ObjectCount].SelectValue(5);
        settings.switches.spheres = false;
        RandomSource random;
        ReseedFromDataNumber(random, settings.dataNumber);
        rs = {8, 95, -2};
        view = SetUpView(ReadViewParameters(settings), 640.0f, rs);
        BuildScene(ReadSceneParameters(settings), random, scene);
        json = SceneDumpJson({settings.dataNumber, SelectedTexts(settings), settings.switches, 640, 360, rs, scene, view});
        std::istringstream in(json);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }

    // The row lines of a table, between its opening line and "  ]".
    std::vector<std::string> TableLines(const std::string& key) const {
        std::vector<std::string> rows;
        std::size_t i = 0;
        while (i < lines.size() && lines[i] != "  \"" + key + "\": [") ++i;
        for (++i; i < lines.size() && lines[i].rfind("  ]", 0) != 0; ++i) rows.push_back(lines[i]);
        return rows;
    }

    Settings settings;
    RenderSettings rs;
    ViewBasis view;
    Scene scene;
    std::string json;
    std::vector<std::string> lines;
};

TEST_F(SceneDump, KeysInOrderOneTableRowPerLine) {
    EXPECT_EQ(json.rfind("{\n  \"format\": \"tessaro-scene-1\",\n  \"dataNumber\"", 0), 0u);
    std::size_t last = 0;
    for (const char* key : {"\"dataNumber\": \"4711\",", "\"lists\": [\"  8:イメージテスト\", \" 95:画面 1/3\", \"5\",",
                            "\"switches\": [1, 0, 1],", "\"width\": 640,", "\"height\": 360,", "\"qualityStep\": 8,",
                            "\"sizeCode\": 95,", "\"zoom\": -2,", "\"objects\": 5,", "\"objectTable\": [",
                            "\"materialTable\": [", "\"view\": {", "\"eye\": [20, 40, 20],", "\"right\": [",
                            "\"up\": [", "\"back\": [", "\"light\": [", "\"screenScale\": "}) {
        const std::size_t at = json.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_EQ(json.substr(json.size() - 6), "  }\n}\n");
    // The ground row, written as integers.
    EXPECT_EQ(TableLines("objectTable").front(), "    [0, -2, 0, 20, 1, 20, 0, -1],");
}

TEST_F(SceneDump, SeedAndSamplesOnlyWhenTheyApply) {
    EXPECT_EQ(json.find("\"seed\""), std::string::npos);
    EXPECT_EQ(json.find("\"samples\""), std::string::npos);
    const std::string seeded = SceneDumpJson({settings.dataNumber, SelectedTexts(settings), settings.switches, 640, 360, rs, scene, view,
                                                0xFEDCBA9876543210ull, 4});
    EXPECT_NE(seeded.find("  \"dataNumber\": \"4711\",\n  \"seed\": \"0xFEDCBA9876543210\",\n  \"lists\""),
              std::string::npos);
    EXPECT_NE(seeded.find("  \"height\": 360,\n  \"samples\": 4,\n  \"qualityStep\""), std::string::npos);
}

TEST_F(SceneDump, TablesReadBackAsTheSameDoubles) {
    // Rows 0..objects: one more than the tracer uses.
    const auto objectRows = TableLines("objectTable");
    const auto materialRows = TableLines("materialTable");
    ASSERT_EQ(objectRows.size(), 6u);
    ASSERT_EQ(materialRows.size(), 6u);
    for (int row = 0; row <= 5; ++row) {
        const auto objects = NumbersOf(objectRows[row]);
        const auto materials = NumbersOf(materialRows[row]);
        ASSERT_EQ(objects.size(), 8u);
        ASSERT_EQ(materials.size(), 8u);
        for (int column = 0; column < TableColumns; ++column) {
            EXPECT_EQ(objects[column], scene.objectTable[row][column]) << row << ", " << column;
            EXPECT_EQ(materials[column], scene.materialTable[row][column]) << row << ", " << column;
        }
    }
    const std::string& scale = lines[lines.size() - 3];
    EXPECT_EQ(std::strtod(scale.c_str() + scale.find(':') + 1, nullptr), view.screenScale);
    const std::string& right = *std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& l) { return l.find("\"right\"") != l.npos; });
    EXPECT_EQ(NumbersOf(right), (std::vector<double>{view.right.x, view.right.y, view.right.z}));
}

TEST(JsonNumber, ShortestFormThatReadsBackExactly) {
    EXPECT_EQ(JsonNumber(0.1), "0.1");
    EXPECT_EQ(JsonNumber(20), "20");
    EXPECT_EQ(JsonNumber(-1), "-1");
    EXPECT_EQ(JsonNumber(1e-7), "1e-07");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    RandomSource random;
    const unsigned seed = 20240611;
    random.SeedFromDataNumber(static_cast<float>(seed));
    for (int i = 0; i < 2000; ++i) {
        const double x = (random.NextRandom(1) - 0.5) * std::pow(10.0, static_cast<int>(random.NextRandom(1) * 40) - 20) +
                         random.NextRandom(1) * 1e-9;
        EXPECT_EQ(std::strtod(JsonNumber(x).c_str(), nullptr), x) << "seed " << seed << ", value " << i;
    }
}

struct StringCase {
    std::string text, json;
    friend void PrintTo(const StringCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }
};

class JsonStringEscapes : public testing::TestWithParam<StringCase> {};

TEST_P(JsonStringEscapes, Text) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringEscapes,
    testing::Values(StringCase{"4711", "\"4711\""}, StringCase{"", "\"\""},
                    StringCase{"a\"b\\c", "\"a\\\"b\\\\c\""},
                    StringCase{"tab\there\nnew\x1F", "\"tab\\u0009here\\u000Anew\\u001F\""},
                    StringCase{std::string("nul\0x", 5), "\"nul\\u0000x\""},
                    StringCase{" 95:画面 1/3", "\" 95:画面 1/3\""}, StringCase{"ﾃﾞｽｸﾄｯﾌﾟ", "\"ﾃﾞｽｸﾄｯﾌﾟ\""},
                    StringCase{"\xF0\x9F\x8E\xA8", "\"\xF0\x9F\x8E\xA8\""},
                    // Bytes that are not UTF-8 become U+FFFD, one per byte.
                    StringCase{"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
                    StringCase{"\xE7\x94", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                    StringCase{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                    StringCase{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    [](const testing::TestParamInfo<StringCase>& info) { return CaseName(info.index, info.param.text); });

}  // namespace
}  // namespace tessaro::test
