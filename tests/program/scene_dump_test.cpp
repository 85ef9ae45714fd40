/*
 * Builds a scene and view for data number 4711 and dumps them with the recipe and render settings
 * through RecipeDumpJson. It then checks the dump's key order and the seed and samples keys that
 * appear only when set, and that every table number reads back as the same double. SetUp builds
 * everything afresh for each test and splits the JSON into lines. TableLines and NumbersOf parse
 * those lines back for comparison.
 */
#include "program/recipe_file.h"

#include <gtest/gtest.h>

#include "support/test_name.h"

#include <cstdlib>
#include <limits>
#include <sstream>

#include "program/picture_setup.h"
#include "program/settings.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "scene/random_source.h"

namespace tessaro::test {
namespace {

// Every number of a "[a, b, c]" line, read back with strtod.
std::vector<double> NumbersOf(const std::string& line) {
    std::vector<double> numbers;
    // If the line has no '[', npos + 1 wraps to 0 and parsing starts at the line's first
    // character.
    const char* p = line.c_str() + line.find('[') + 1;
    // Each strtod takes one number, then commas and spaces are skipped, so "[1, -2.5]" gives {1,
    // -2.5}; parsing stops at ']' or at the string's end.
    while (*p != ']' && *p != '\0') {
        char* end = nullptr;
        numbers.push_back(std::strtod(p, &end));
        // An end equal to p means no number could be read at p, which marks the line as malformed.
        EXPECT_NE(end, p) << line;
        p = end;
        while (*p == ',' || *p == ' ') ++p;
    }
    return numbers;
}

class SceneDump : public testing::Test {
protected:
    void SetUp() override {
        recipe.dataNumber = "4711";
        // Five objects with spheres switched off, so the dump shows switches [1, 0, 1] and objects
        // 5.
        recipe.SelectCode(List::ObjectCount, "5");
        recipe.switches.spheres = false;
        recipe.window = {640, 360};
        RandomSource random;
        // The random source is reseeded from the data number before BuildScene, so the same data
        // number always gives the same tables.
        ReseedFromDataNumber(random, recipe.dataNumber);
        // In order: quality step 8, size code 95, zoom -2, as the dump's qualityStep, sizeCode and
        // zoom keys show.
        rs = {8, 95, -2};
        view = SetUpView(ViewParametersOf(recipe), 640.0f, rs);
        BuildScene(SceneParametersOf(recipe), random, scene);
        json = RecipeDumpJson(recipe, rs, scene, view);
        std::istringstream in(json);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }

    // The row lines of a table, between its opening line and "  ]".
    std::vector<std::string> TableLines(const std::string& key) const {
        std::vector<std::string> rows;
        std::size_t i = 0;
        while (i < lines.size() && lines[i] != "  \"" + key + "\": [") ++i;
        // rfind with position 0 is a prefix test: rows run until a line that starts with "  ]".
        for (++i; i < lines.size() && lines[i].rfind("  ]", 0) != 0; ++i) rows.push_back(lines[i]);
        return rows;
    }

    Recipe recipe;
    RenderSettings rs;
    ViewBasis view;
    Scene scene;
    std::string json;
    std::vector<std::string> lines;
};

TEST_F(SceneDump, KeysInOrderOneTableRowPerLine) {
    EXPECT_EQ(json.rfind("{\n  \"format\": \"tessaro-scene-1\",\n  \"dataNumber\"", 0), 0u);
    std::size_t last = 0;
    // Each key must be found after the previous one, which checks the order. The lists entry
    // carries the item text for quality and size, but only the code for the object count.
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
    // The dump ends by closing the view object and then the outer object, each followed by a
    // newline.
    EXPECT_EQ(json.substr(json.size() - 6), "  }\n}\n");
    // The ground row, written as integers.
    EXPECT_EQ(TableLines("objectTable").front(), "    [0, -2, 0, 20, 1, 20, 0, -1],");
}

TEST_F(SceneDump, SeedAndSamplesOnlyWhenTheyApply) {
    // With neither seed nor samples set on the recipe, neither key is written.
    EXPECT_EQ(json.find("\"seed\""), std::string::npos);
    EXPECT_EQ(json.find("\"samples\""), std::string::npos);
    Recipe seededRecipe = recipe;
    seededRecipe.seed = 0xFEDCBA9876543210ull;
    seededRecipe.samples = 4;
    const std::string seeded = RecipeDumpJson(seededRecipe, rs, scene, view);
    // The 64-bit seed is written as a quoted hex string straight after dataNumber.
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
            // Exact equality holds only if the dump writes enough digits for each double to
            // round-trip through strtod.
            EXPECT_EQ(objects[column], scene.objectTable[row][column]) << row << ", " << column;
            EXPECT_EQ(materials[column], scene.materialTable[row][column]) << row << ", " << column;
        }
    }
    // Because the dump ends with "  }" and "}" lines, the third line from the end is the
    // screenScale line.
    const std::string& scale = lines[lines.size() - 3];
    EXPECT_EQ(std::strtod(scale.c_str() + scale.find(':') + 1, nullptr), view.screenScale);
    // The dereference needs a "right" line to exist, which the key-order test checks.
    const std::string& right = *std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& l) { return l.find("\"right\"") != l.npos; });
    EXPECT_EQ(NumbersOf(right), (std::vector<double>{view.right.x, view.right.y, view.right.z}));
}

}  // namespace
}  // namespace tessaro::test
