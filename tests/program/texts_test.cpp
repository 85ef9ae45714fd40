#include "program/texts.h"

#include "program/picture_setup.h"
#include "program/program_fixture.h"
#include "program/report_text.h"
#include "support/japanese_text.h"

namespace tessaro::test {
namespace {

// Every text has both forms, and the English one is English throughout.
TEST(TextCatalogueTest, EveryTextHasAnEnglishForm) {
    for (const TextRow& row : TextCatalogue) {
        SCOPED_TRACE("text " + std::to_string(static_cast<int>(row.id)) + ": " + std::string(row.japanese));
        EXPECT_FALSE(row.japanese.empty());
        EXPECT_FALSE(row.english.empty());
        EXPECT_EQ(FirstJapanese(row.english), 0u) << row.english;
    }
}

// The numbers the program reads from the list items are the same in both
// languages: the language changes no picture.
TEST(TextCatalogueTest, ListItemsReadTheSameInBothLanguages) {
    const Settings japanese{Texts(Language::Japanese)};
    const Settings english{Texts(Language::English)};
    for (int list : {List::Quality, List::Size}) {
        const auto& a = japanese.lists[static_cast<std::size_t>(list)];
        const auto& b = english.lists[static_cast<std::size_t>(list)];
        ASSERT_EQ(a.Items().size(), b.Items().size());
        EXPECT_EQ(a.Index(), b.Index());
        for (std::size_t i = 0; i < a.Items().size(); ++i)
            EXPECT_EQ(a.Items()[i].substr(0, 4), b.Items()[i].substr(0, 4)) << b.Items()[i];
    }
    EXPECT_EQ(RenderSettingsOf(RecipeOf(japanese)), RenderSettingsOf(RecipeOf(english)));
}

TEST(TextCatalogueTest, ClockInEachLanguage) {
    const DayFraction t = TimeOfDay(14, 5, 9);
    EXPECT_EQ(Texts(Language::Japanese).Clock(t), "14時05分09秒");
    EXPECT_EQ(Texts(Language::English).Clock(t), "14:05:09");
}

class EnglishProgramTest : public ProgramFixture {
protected:
    EnglishProgramTest() : ProgramFixture(Language::English) {}

    static void ExpectEnglish(std::string_view text) { EXPECT_EQ(FirstJapanese(text), 0u) << text; }
    void ExpectEnglishMenu(const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            ExpectEnglish(item.caption);
            ExpectEnglishMenu(item.submenu);
        }
    }
};

// A whole picture in English: every caption, the information text, the
// time item, the popup menu, the report and the lists.
TEST_F(EnglishProgramTest, APictureShowsNoJapanese) {
    ExpectEnglishMenu(program.RenderWindowCommands().PopupMenu());
    events.hook = [&] {
        if (events.calls == 3) ExpectEnglishMenu(program.RenderWindowCommands().PopupMenu());
    };
    Start();
    events.hook = nullptr;
    ExpectEnglishMenu(program.RenderWindowCommands().PopupMenu());
    ASSERT_GE(dialog.captions.size(), 3u);
    EXPECT_EQ(dialog.captions[1], "0% Count=1 left 00:00:00");
    EXPECT_EQ(Caption(), "Done!(1) files - 00:00:00");
    for (const std::string& caption : dialog.captions) ExpectEnglish(caption);
    for (const auto& line : window.Printed()) ExpectEnglish(line.text);
    ExpectEnglish(window.TimeItem());
    ExpectEnglish(report.text);
    EXPECT_EQ(report.text, BuildReport(Settings(), clock.now, clock.now, Texts(Language::English)));
    for (const ChoiceList& list : Settings().lists)
        for (const std::string& item : list.Items()) ExpectEnglish(item);

    program.Dialog().Command1_Click(Command::Save);
    EXPECT_EQ(Caption(), "Saved.");
    files.failing = true;
    program.Dialog().Command1_Click(Command::Save);
    EXPECT_EQ(Caption(), "Could not save.");
}

// The render window decides from the caption whether an activation starts
// a picture: the English captions of an ended job must stop it as the
// Japanese ones do.
TEST_F(EnglishProgramTest, AnEndedJobIsNotRestartedByAnActivation) {
    Start();
    const std::size_t captions = dialog.captions.size();
    program.Job().Form_Activate();
    EXPECT_EQ(dialog.captions.size(), captions);

    const int calls = events.calls;
    events.hook = [&] {
        if (events.calls == calls + 3) program.RenderWindowCommands().Cancel();
    };
    Start();
    events.hook = nullptr;
    EXPECT_EQ(Caption(), "Cancelled.");
    program.Job().Form_Activate();
    EXPECT_EQ(Caption(), "Cancelled.");
}

}  // namespace
}  // namespace tessaro::test
