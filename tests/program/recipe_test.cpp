/*
 * Tests the recipe layer: each choice list's codes and item texts, keyword values that set several
 * lists at once, the one-line problems of a recipe, the strict reading of PNG texts, shell quoting
 * of words, and the command line built from a recipe. Each test states its expected results in
 * full, as codes, messages or command text.
 */
#include "program/recipe.h"

#include <gtest/gtest.h>

#include "program/command_line.h"
#include "program/recipe_texts.h"
#include "program/settings.h"
#include "scene/conversions.h"
#include "support/shell_words.h"
#include "support/test_name.h"

namespace tessaro::test {
namespace {

// Every item of every list has a code that names it, and an item text in
// either language that names it; the number a text starts with, which the
// window's readers take, is the code's value.
TEST(ChoiceLists, CodesAndItemTextsNameEachItem) {
    // For every item of every list: the code maps back to its item, each language's item text maps
    // back too, and the number that text starts with equals the list's value.
    for (int list = 0; list < ListCount; ++list) {
        const int items = static_cast<int>(ListValues(list).size());
        for (int choice = 0; choice < items; ++choice) {
            SCOPED_TRACE(std::string(ListName(list)) + " item " + std::to_string(choice));
            EXPECT_EQ(ChoiceOfCode(list, ChoiceCode(list, choice)), choice);
            for (Language language : {Language::Japanese, Language::English}) {
                const std::string text = ItemText(list, choice, Texts(language));
                EXPECT_EQ(ChoiceOfItemText(list, text), choice) << text;
                EXPECT_EQ(ValueOfText(text), ListValues(list)[static_cast<std::size_t>(choice)]) << text;
            }
        }
    }
}

// An empty choice means the code is refused.
struct CodeCase {
    int list;
    std::string code;
    std::optional<int> choice;
    friend void PrintTo(const CodeCase& c, std::ostream* out) { *out << ListName(c.list) << " \"" << c.code << '"'; }
};

class ChoiceOfCodeTest : public testing::TestWithParam<CodeCase> {};

// The code is read as a number, not matched as a string, so "08" and "8.0" name the same item as
// "8".
TEST_P(ChoiceOfCodeTest, ReadsTheWholeTextAsANumber) {
    EXPECT_EQ(ChoiceOfCode(GetParam().list, GetParam().code), GetParam().choice);
}

// Quality offers 1, 2, 4, 8, 16, 32, so 8 is item 3; the eye's Z runs -50 to -5 in steps of 5
// (items 0 to 9), then 1 is item 10; X runs from -50 to 50 in steps of 5, so 0 is item 10.
INSTANTIATE_TEST_SUITE_P(
    Codes, ChoiceOfCodeTest,
    testing::Values(CodeCase{List::Quality, "8", 3}, CodeCase{List::Quality, "08", 3},
                    CodeCase{List::Quality, " 8 ", 3}, CodeCase{List::Quality, "8.0", 3},
                    CodeCase{List::Quality, "3", std::nullopt}, CodeCase{List::Quality, "8abc", std::nullopt},
                    CodeCase{List::Quality, "", std::nullopt},
                    // An item's text is not its code.
                    CodeCase{List::Quality, "  8:イメージテスト", std::nullopt}, CodeCase{List::EyeZ, "1", 10},
                    CodeCase{List::EyeZ, "0", std::nullopt}, CodeCase{List::EyeX, "0", 10},
                    CodeCase{List::Zoom, "-4", 6}, CodeCase{List::ObjectCount, "1", std::nullopt},
                    CodeCase{List::ObjectCount, "2.5", std::nullopt}),
    [](const testing::TestParamInfo<CodeCase>& info) { return CaseName(info.index, info.param.code); });

// An empty problem means the value is taken.
struct KeywordCase {
    const char* keyword;
    std::string value;
    std::string problem;  // empty: taken
    friend void PrintTo(const KeywordCase& c, std::ostream* out) { *out << c.keyword << ' ' << c.value; }
};

class KeywordValueTest : public testing::TestWithParam<KeywordCase> {};

// On success the keyword reads back exactly the value given; on refusal the recipe must equal its
// copy taken beforehand.
TEST_P(KeywordValueTest, SetsAllItsListsOrNone) {
    const ListKeyword& keyword = *FindListKeyword(GetParam().keyword);
    Recipe recipe;
    const Recipe before = recipe;
    EXPECT_EQ(SetKeywordValue(recipe, keyword, GetParam().value), GetParam().problem);
    if (GetParam().problem.empty()) EXPECT_EQ(KeywordValue(recipe, keyword), GetParam().value);
    else EXPECT_EQ(recipe, before);
}

// In "eye 5,5,0" X and Y are offered, but Z 0 is not, and the recipe must stay unchanged.
INSTANTIATE_TEST_SUITE_P(Keywords, KeywordValueTest,
                         testing::Values(KeywordCase{"quality", "32", ""},
                                         KeywordCase{"quality", "3", "3 is not offered"},
                                         KeywordCase{"quality", "", "empty value"}, KeywordCase{"spread", "1,50,0", ""},
                                         KeywordCase{"spread", "1,51,3", "Y 51 is not offered"},
                                         KeywordCase{"spread", "1,2", "1,2 is not three values X,Y,Z"},
                                         KeywordCase{"color", "1,2,3,4", "1,2,3,4 is not three values R,G,B"},
                                         KeywordCase{"color", "1,,2", "G is missing"},
                                         KeywordCase{"eye", "-50,50,1", ""},
                                         // The first two lists are taken only with the third.
                                         KeywordCase{"eye", "5,5,0", "Z 0 is not offered"}),
                         [](const testing::TestParamInfo<KeywordCase>& info) {
                             return CaseName(info.index, std::string(info.param.keyword) + " " + info.param.value);
                         });

// The list of allowed values is shortened to ranges and steps where the values allow it.
TEST(Recipe, AllowedValuesOfAKeyword) {
    EXPECT_EQ(KeywordAllowedText(*FindListKeyword("quality")), "1, 2, 4, 8, 16, 32");
    EXPECT_EQ(KeywordAllowedText(*FindListKeyword("spread")), "0 to 50 each");
    EXPECT_EQ(KeywordAllowedText(*FindListKeyword("eye")),
              "X, Y: -50 to 50 in steps of 5; Z: -50 to -5 in steps of 5, 1, 5 to 50 in steps of 5");
}

// What no file can keep, or no picture can be, is said in one line.
TEST(Recipe, ProblemsAreSaid) {
    // change alters a default recipe; problem is the expected line, empty for none.
    struct Case {
        std::function<void(Recipe&)> change;
        std::string problem;
    };
    // Shell characters, control characters, quotes and Japanese are valid UTF-8, so they are kept
    // as data; an invalid byte is shown escaped as \xFF.
    const Case cases[] = {
        {[](Recipe&) {}, ""},
        {[](Recipe& r) { r.dataNumber = "$(touch x)\n\x1B[2J 'quoted' 日本"; }, ""},
        {[](Recipe& r) { r.dataNumber = "4\xFF"; }, "data: 4\\xFF is not UTF-8 text, which no file can keep as it is"},
        {[](Recipe& r) {
             // 0 and, below, 32768 lie just outside the allowed 1 to 32767.
             r.window = {0, 10};
         },
         "window: 0x10 is not a picture's size; each side is 1 to 32767"},
        {[](Recipe& r) {
             r.window = {10, 32768};
         },
         "window: 10x32768 is not a picture's size; each side is 1 to 32767"},
        {[](Recipe& r) { r.samples = 9; }, "samples: 9 is not offered; allowed: 1 to 8"},
        {[](Recipe& r) { r.choices[List::Zoom] = 7; }, "zoom: item 7 does not exist"},
        {[](Recipe& r) { r.component = Component::Depth; }, ""},
        {[](Recipe& r) { r.component = Component::Depth, r.samples = 2; },
         "samples: 2 does not go with component depth, which is drawn from one trace a pixel"},
    };
    // Each case starts from a fresh default recipe; the recipe is printed when a check fails.
    for (const Case& c : cases) {
        Recipe recipe;
        c.change(recipe);
        EXPECT_EQ(RecipeProblem(recipe), c.problem) << recipe;
    }
}

// The PNG texts are read strictly: what no writer writes is refused with
// its name, never read as something else.
TEST(RecipeOfTexts, RefusesWhatNoWriterWrites) {
    // The texts of a recipe must read back as that same recipe before any bad case is tried.
    Recipe recipe;
    recipe.dataNumber = "4711";
    const std::vector<PictureText> good = RecipeTexts(recipe);
    EXPECT_EQ(RecipeOfTexts(good), recipe);
    // Overwrites the keyword's text if present, else appends it, so a test can also add a keyword
    // no writer writes.
    auto with = [&good](const std::string& keyword, const std::string& text) {
        std::vector<PictureText> texts = good;
        bool found = false;
        for (PictureText& t : texts)
            if (t.keyword == keyword) t.text = text, found = true;
        if (!found) texts.push_back({keyword, text});
        return texts;
    };
    // Drops every text with that keyword.
    auto without = [&good](const std::string& keyword) {
        std::vector<PictureText> texts;
        for (const PictureText& t : good)
            if (t.keyword != keyword) texts.push_back(t);
        return texts;
    };
    // The window, samples and seed cases cover overflow, a missing part and trailing characters,
    // so lenient number parsing cannot pass them.
    const std::pair<std::vector<PictureText>, std::string> cases[] = {
        {without("eye"), "it has no eye setting"},
        {without("window"), "it has no window setting"},
        {with("quality", "3"), "quality: 3 is not offered"},
        {with("spread", "1,2"), "spread: 1,2 is not three values X,Y,Z"},
        {with("ground", "2"), "ground: 2 is neither on nor off"},
        {with("window", "4294967297x10"), "window: 4294967297x10 is not WIDTHxHEIGHT with each side 1 to 32767"},
        {with("window", "640x"), "window: 640x is not WIDTHxHEIGHT with each side 1 to 32767"},
        {with("samples", "9"), "samples: 9 is not offered; allowed: 1 to 8"},
        {with("samples", "2x"), "samples: 2x is not offered; allowed: 1 to 8"},
        {with("seed", "0xZZ"), "seed: 0xZZ is not a seed"},
        {with("seed", "0x12345678901234567"), "seed: 0x12345678901234567 is not a seed"},
        {with("Component", "sparkle"), "Component: sparkle is not a term tessaro-render draws"},
        {with("data", "\xC0\xAF"), "data: \\xC0\\xAF is not UTF-8 text, which no file can keep as it is"},
    };
    // Any case that is taken is reported with its expected message.
    for (const auto& [texts, problem] : cases) {
        try {
            RecipeOfTexts(texts);
            ADD_FAILURE() << "taken: " << problem;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), problem);
        }
    }
    // A seed written without "0x" is the same seed, all of its digits.
    EXPECT_EQ(RecipeOfTexts(with("seed", "12AB")).seed, 0x12ABu);
}

// quoted is the exact word ShellWord must return.
struct WordCase {
    std::string word;
    std::string quoted;
    friend void PrintTo(const WordCase& c, std::ostream* out) { *out << testing::PrintToString(c.word); }
};

class ShellWordTest : public testing::TestWithParam<WordCase> {};

// Words with no special characters come back as they were.
TEST_P(ShellWordTest, QuotesOnlyWhatNeedsIt) { EXPECT_EQ(ShellWord(GetParam().word), GetParam().quoted); }

// Anything special to a shell is single-quoted, with ' written as '\''; control characters,
// invalid UTF-8 and C1 controls instead use $'...' with \xNN; the last word, with both a quote and
// a newline, uses $'...' with \' and \\.
const WordCase WordCases[] = {
    {"--data=4711", "--data=4711"},
    {"", "''"},
    {"it's 5", "'it'\\''s 5'"},
    {"$(touch x)", "'$(touch x)'"},
    {"a;b|c&d`e`", "'a;b|c&d`e`'"},
    {"*?[~]#!", "'*?[~]#!'"},
    {"日本語", "'日本語'"},
    {"two\nlines", "$'two\\x0Alines'"},
    {"\x1B[2J", "$'\\x1B[2J'"},
    {"tab\there", "$'tab\\x09here'"},
    {"bad\xFF"
     "byte",
     "$'bad\\xFFbyte'"},
    {"c1\xC2\x9B", "$'c1\\xC2\\x9B'"},
    {"it's\n\\", "$'it\\'s\\x0A\\\\'"},
};
// Test names come from each word through CaseName.
INSTANTIATE_TEST_SUITE_P(Words, ShellWordTest, testing::ValuesIn(WordCases),
                         [](const testing::TestParamInfo<WordCase>& info) {
                             return CaseName(info.index, info.param.word);
                         });

// What a shell makes of the quoted words: each word back as it was.
TEST(ShellWordTest, AShellReadsTheWordsBack) {
    // Joins all the words into one line and splits it back; each word must come back exactly.
    std::vector<std::string> words;
    for (const WordCase& c : WordCases) words.push_back(c.word);
    EXPECT_EQ(ShellWordsOf(ShellLine(words)), words);
}

// Every list is named, even at its default value, and the data number is shell-quoted.
TEST(CommandLine, NamesEverySettingThatMakesThePicture) {
    Recipe recipe;
    recipe.dataNumber = "it's 5";
    recipe.switches = {true, false, true};
    recipe.window = {320, 180};
    // The second switch is false here and comes out as --no-spheres.
    recipe.samples = 2;
    recipe.seed = 0xABCu;
    recipe.component = Component::Depth;
    const std::string format[] = {"--format=png"};
    // The seed is written as 16 zero-padded hex digits, and the extra words come last, as given.
    EXPECT_EQ(CommandLine(recipe, format),
              "tessaro-render '--data=it'\\''s 5' --quality=8 --size-code=95 --objects=15 --spread=30,30,30 "
              "--eye=20,40,20 --zoom=0 --color=5,5,5 --ambient=5 --diffuse=6 --mirror=3 --highlight=5 "
              "--sharpness=7 --no-spheres --window=320x180 --samples=2 --seed=0x0000000000000ABC "
              "--component=depth --format=png");
}

}  // namespace
}  // namespace tessaro::test
