#include "program/picture_log.h"
#include "program/program_fixture.h"
#include "program/recipe_texts.h"
#include "program/reference_walk.h"
#include "render/picture.h"
#include "render/same_image.h"

namespace tessaro::test {
namespace {

class CancelTest : public ProgramFixture {
protected:
    // Cancels with ESC, or runs `command`, inside the yield at walk point `point`.
    void CancelAt(int point, std::function<void()> command = {}) {
        if (!command) command = [this] { program.RenderWindowCommands().Form_KeyPress(27); };
        events.hook = [this, point, command] {
            if (events.calls == point && !cancelled) {
                cancelled = true;
                command();
            }
        };
    }
    // The window as the plain walk leaves it after a cancel at `point`.
    Image PaintedUpTo(int point) {
        const WalkLayout layout = LayoutFor(320, 180, State().renderSettings.qualityStep);
        ReferenceWalk walk(layout, {State().scene, State().view, Settings().switches},
                           Image(320, 180, ReferenceWalk::DarkBlue));
        walk.LeaveAt(point);
        return walk.Draw();
    }
    bool cancelled = false;
};

TEST_F(CancelTest, BlockModePaintsTheRestOfTheBlockAndNothingMore) {
    CancelAt(13);  // the row's start, then two points a block: before block 6 is painted
    Start();
    // Block 6 is painted after the cancel; a cancel at its start would leave it out.
    EXPECT_TRUE(SameImage(window.Screen(), PaintedUpTo(13)));
    EXPECT_FALSE(SameImage(window.Screen(), PaintedUpTo(12)));
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::NewNumber));
    EXPECT_FALSE(Enabled(Command::Save));
    EXPECT_FALSE(State().job.active);
    EXPECT_TRUE(report.text.empty());
    EXPECT_FALSE(window.Topmost());
    // With the kept image on, the block painted after the cancel lands in it.
    EXPECT_TRUE(window.KeepingImage());
    EXPECT_TRUE(SameImage(window.Kept(), window.Screen()));
}

TEST_F(CancelTest, FineModePaintsTheRestOfTheTile) {
    Settings().lists[List::Quality].Select(0);
    CancelAt(3);  // before the first pixel is painted
    Start();
    const Image expected = PaintedUpTo(3);
    EXPECT_TRUE(SameImage(window.Screen(), expected));
    // That is the first tile, all sixteen pixels, and nothing else.
    int painted = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) painted += expected.At(x, y) != ReferenceWalk::DarkBlue;
    EXPECT_EQ(painted, 16);
}

TEST_F(CancelTest, PhaseIsCancelled) {
    CancelAt(13);
    Start();
    EXPECT_EQ(State().job.phase, JobPhase::Cancelled);
}

TEST_F(CancelTest, AfterAFinishedPictureKeepsTheSaveButton) {
    Start();
    ASSERT_TRUE(Enabled(Command::Save));
    program.RenderWindowCommands().Form_DblClick();
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_TRUE(Enabled(Command::Save));
    EXPECT_EQ(dialog.focused, 2);
}

TEST_F(CancelTest, ClosingTheWindowWhileDrawingCancels) {
    CancelAt(13, [this] { program.RenderWindowCommands().CloseRequested(); });
    Start();
    EXPECT_TRUE(SameImage(window.Screen(), PaintedUpTo(13)));
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_FALSE(State().job.active);
    EXPECT_TRUE(report.text.empty());
}

TEST_F(ProgramFixture, ClosingTheWindowAfterAPictureChangesNothing) {
    Start();
    const std::string finished = Caption();
    program.RenderWindowCommands().CloseRequested();
    EXPECT_EQ(Caption(), finished);
    EXPECT_EQ(dialog.focused, 1);
}

TEST_F(ProgramFixture, OnlyEscapeAndTheRightButtonAct) {
    for (int code : {13, 32, 26, 28}) program.RenderWindowCommands().Form_KeyPress(code);
    EXPECT_EQ(Caption(), std::string(TitleCaption));
    EXPECT_FALSE(RenderCommands::Form_MouseDown(1));
    EXPECT_FALSE(RenderCommands::Form_MouseDown(4));
    EXPECT_TRUE(RenderCommands::Form_MouseDown(2));
}

TEST_F(ProgramFixture, PopupMenuItemsAndTheLiveTimeItem) {
    auto menu = program.RenderWindowCommands().PopupMenu();
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[0].caption, "キャンセル");
    EXPECT_EQ(menu[1].caption, "-");
    EXPECT_EQ(menu[2].caption, "現在の画像をコピー");
    ASSERT_EQ(menu[2].submenu.size(), 2u);
    EXPECT_EQ(menu[2].submenu[0].caption, "クリップボードへコピー");
    EXPECT_EQ(menu[2].submenu[1].caption, "プレビューへコピー");
    EXPECT_EQ(menu[4].name, "m04");
    EXPECT_EQ(menu[4].caption, "(Time)");
    EXPECT_EQ(menu[5].name, "m06");  // the way out, after every other item

    std::string seen;
    events.hook = [&] {
        if (events.calls == 3 && seen.empty()) seen = program.RenderWindowCommands().PopupMenu()[4].caption;
    };
    Start();
    EXPECT_EQ(seen, "あと 00:00:00");
    program.RenderWindowCommands().MenuChosen(MenuCommand::TimeItem);
    EXPECT_EQ(Caption().find("描画終了！"), 0u);
}

TEST_F(ProgramFixture, CopyCommandsCaptureTheWindowAsItIsNow) {
    Image screenAtCopy, previewAtCopy;
    bool copied = false;
    events.hook = [&] {
        if (events.calls == 12 && !copied) {
            copied = true;
            program.RenderWindowCommands().CopyToPreview();
            screenAtCopy = window.Screen();
            previewAtCopy = State().dialog.preview;
        }
    };
    Start();
    // The copy shows the half-painted window.
    EXPECT_TRUE(SameImage(previewAtCopy, screenAtCopy));
    EXPECT_FALSE(SameImage(previewAtCopy, window.Screen()));

    clipboard.Clear();
    program.RenderWindowCommands().CopyToClipboard();
    ASSERT_TRUE(clipboard.GetImage().has_value());
    EXPECT_TRUE(SameImage(*clipboard.GetImage(), window.Screen()));
    EXPECT_FALSE(window.KeepingImage());
}

class AntiAliasedSave : public ProgramFixture {
protected:
    bool Offered() {
        for (const MenuItem& item : program.RenderWindowCommands().PopupMenu())
            if (item.name == "m05") return true;
        return false;
    }
    Image Sampled(int samples) {
        return RenderSampledPicture(State().scene, State().view, Settings().switches, LayoutFor(320, 180, 32),
                                    samples, 1);
    }
    // The texts of a PNG as "keyword=text; ...".
    std::string Texts(const std::string& path) {
        std::string all;
        for (const PictureText& t : files.pngTexts.at(path)) all += t.keyword + "=" + t.text + "; ";
        return all;
    }
    const std::string first = "/home/user/Desktop/TessaroNo4711-120000.png";
    int eyeItem = 0;
};

TEST_F(AntiAliasedSave, OfTheFinishedPictureWithItsSettings) {
    EXPECT_FALSE(Offered());  // no picture yet
    Start();
    const auto menu = program.RenderWindowCommands().PopupMenu();
    ASSERT_EQ(menu.size(), 8u);
    EXPECT_EQ(menu[3].name, "m05");
    EXPECT_EQ(menu[3].caption, "なめらか保存 (PNG・デスクトップ)");
    EXPECT_EQ(menu[6].name, "m06");
    EXPECT_EQ(menu[7].name, "m08");
    const std::string finished = Caption();

    program.RenderWindowCommands().SaveAntiAliased();
    ASSERT_EQ(files.order, std::vector<std::string>{first});
    EXPECT_TRUE(SameImage(files.saved.at(first), Sampled(4)));
    EXPECT_FALSE(SameImage(files.saved.at(first), window.Screen()));
    EXPECT_TRUE(SameImage(Sampled(1), window.Screen()));
    std::string expected = "Software=Tessaro Ver1.0; ";
    Recipe drawn = RecipeOf(Settings());
    drawn.window = {320, 180};
    drawn.samples = 4;
    for (const PictureText& t : RecipeTexts(drawn)) expected += t.keyword + "=" + t.text + "; ";
    EXPECT_EQ(Texts(first), expected);
    EXPECT_NE(expected.find("data=4711; quality=32; "), std::string::npos);
    EXPECT_NE(expected.find("window=320x180; samples=4; "), std::string::npos);
    // The result follows the finished caption, which keeps the window from
    // starting a picture when it is activated.
    EXPECT_EQ(Caption(), finished + " 保存しました。");
    const int calls = events.calls;
    program.Job().Form_Activate();
    EXPECT_EQ(events.calls, calls);

    // A file is never replaced; the caption keeps one result.
    program.RenderWindowCommands().SaveAntiAliased();
    EXPECT_EQ(files.order.back(), "/home/user/Desktop/TessaroNo4711-120000_02.png");
    EXPECT_EQ(Caption(), finished + " 保存しました。");
    files.failing = true;
    program.RenderWindowCommands().SaveAntiAliased();
    EXPECT_EQ(Caption(), finished + " 保存できませんでした。");
}

TEST_F(AntiAliasedSave, NotOfferedWhileDrawingOrAfterACancel) {
    bool offeredWhileDrawing = true;
    events.hook = [&] {
        if (events.calls == 5) offeredWhileDrawing = Offered();
    };
    Start();
    EXPECT_FALSE(offeredWhileDrawing);
    EXPECT_TRUE(Offered());
    program.RenderWindowCommands().Form_DblClick();
    EXPECT_FALSE(Offered());
}

TEST_F(AntiAliasedSave, ListsChangedSinceKeepTheirSettingsOut) {
    Start();
    Settings().Choose(List::ObjectCount, "30");
    program.RenderWindowCommands().SaveAntiAliased();
    ASSERT_EQ(files.order, std::vector<std::string>{first});
    EXPECT_TRUE(SameImage(files.saved.at(first), Sampled(4)));
    EXPECT_EQ(Texts(first), "Software=Tessaro Ver1.0; window=320x180; samples=4; ");
}

TEST_F(AntiAliasedSave, NothingWhenTheSceneNoLongerMatchesTheWindow) {
    Start();
    // The save button rebuilds the scene from the changed lists; the window
    // still shows the old one.
    Settings().Choose(List::ObjectCount, "30");
    program.Dialog().SaveToDesktop();
    program.RenderWindowCommands().SaveAntiAliased();
    EXPECT_EQ(files.pngTexts.size(), 0u);
    EXPECT_EQ(Caption(), "保存できませんでした。");
}

// The save traces on the row-ahead threads while events are dispatched:
// the caption shows its progress, no picture can start, and the buttons
// come back as they were.
TEST_F(AntiAliasedSave, ShowsProgressWhileEventsAreDispatched) {
    Start();
    const std::string finished = Caption();
    std::vector<std::string> captions;
    bool startedInside = false, offeredInside = false, startEnabledInside = true;
    events.hook = [&] {
        if (!State().job.saving) return;
        captions.push_back(Caption());
        const int calls = events.calls;
        program.Job().Form_Activate();
        startedInside |= events.calls != calls || State().job.active;
        offeredInside |= Offered();
        for (const MenuItem& item : program.RenderWindowCommands().PopupMenu()) offeredInside |= item.name == "m06";
        startEnabledInside &= Enabled(Command::Start) || Enabled(Command::NewNumber);
    };
    program.RenderWindowCommands().SaveAntiAliased();
    ASSERT_EQ(files.order, std::vector<std::string>{first});
    EXPECT_TRUE(SameImage(files.saved.at(first), Sampled(4)));
    ASSERT_GE(captions.size(), 6u);  // one block row of 32 pixels at a time
    EXPECT_EQ(captions.front(), "0% Count=1 あと 00:00:00");
    EXPECT_EQ(captions.back(), "89% Count=1 あと 00:00:00");
    EXPECT_FALSE(startedInside);
    EXPECT_FALSE(offeredInside);
    EXPECT_FALSE(startEnabledInside);
    EXPECT_EQ(Caption(), finished + " 保存しました。");
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::NewNumber));
}

// ESC, a double-click and the menu's cancel stop the save only: nothing is
// saved, and the finished picture can be saved again.
TEST_F(AntiAliasedSave, CancelStopsTheSaveOnly) {
    RenderCommands& commands = program.RenderWindowCommands();
    const std::pair<const char*, std::function<void()>> cancels[] = {
        {"ESC", [&] { commands.Form_KeyPress(27); }},
        {"double-click", [&] { commands.Form_DblClick(); }},
        {"menu", [&] { commands.m01_Click(); }},
    };
    Start();
    const std::string finished = Caption();
    for (const auto& [name, cancel] : cancels) {
        SCOPED_TRACE(name);
        files.order.clear();
        files.saved.clear();
        events.hook = [&, cancel = cancel] {
            if (State().job.saving && events.calls % 3 == 0) cancel();
        };
        program.RenderWindowCommands().SaveAntiAliased();
        EXPECT_TRUE(files.order.empty());
        EXPECT_EQ(Caption(), finished + " キャンセルしました。");
        EXPECT_EQ(State().job.phase, JobPhase::Finished);
        EXPECT_TRUE(Offered());
        events.hook = {};
        program.RenderWindowCommands().SaveAntiAliased();
        EXPECT_EQ(files.order, std::vector<std::string>{first});
        EXPECT_EQ(Caption(), finished + " 保存しました。");
    }
}

// Whether the window still shows a picture of the present scene, view,
// switches and size is told from what the picture was traced from, never
// by tracing it again.
TEST_F(AntiAliasedSave, RefusedWhenThePictureNoLongerMatches) {
    struct Case {
        const char* name;
        std::function<void()> duringPicture, afterPicture;
    };
    const auto eye = [this](int item) {
        Settings().lists[List::EyeX].Select(item);
        program.Dialog().Command2_Click();
    };
    const Case cases[] = {
        {"the eye moved and back while drawing",
         [&] {
             if (events.calls == 5) eye(0);
             if (events.calls == 9) eye(eyeItem);
         },
         {}},
        {"an object switched off since", {}, [this] { Settings().switches.cubes = false; }},
        {"the window resized since", {}, [this] { window.Resize({160, 90}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        State().failureLog = [&](std::string_view line) { log.emplace_back(line); };
        Settings().switches.cubes = true;
        window.Resize({320, 180});
        eyeItem = Settings().lists[List::EyeX].Index();
        events.hook = c.duringPicture;
        Start();
        events.hook = {};
        const std::string finished = Caption();
        if (c.afterPicture) c.afterPicture();
        program.RenderWindowCommands().SaveAntiAliased();
        EXPECT_TRUE(files.order.empty());
        EXPECT_EQ(Caption(), finished + " 保存できませんでした。");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].starts_with("smooth save: the window no longer shows")) << log[0];
    }
}

TEST_F(AntiAliasedSave, SeriesPictureWithItsSeed) {
    Settings().series = true;
    Start();
    ASSERT_EQ(files.order.size(), 10u);
    program.RenderWindowCommands().SaveAntiAliased();
    const std::string& png = files.order.back();
    ASSERT_TRUE(files.pngTexts.count(png));
    EXPECT_NE(Texts(png).find("; seed=" + SeedText(State().random.LastClockSeed()) + "; "), std::string::npos)
        << Texts(png);
}

// A finished picture is dragged out with the file it was last saved to: the
// kept picture of a series with none, though the ten before it were saved,
// until the save button saves it; nothing is dragged while a picture is
// drawn.
TEST_F(ProgramFixture, DraggedPictureCarriesTheFileSavedLast) {
    RenderCommands& commands = program.RenderWindowCommands();
    bool offeredWhileDrawing = false;
    events.hook = [&] { offeredWhileDrawing |= commands.PictureToDrag().has_value(); };
    Settings().series = true;
    Start();
    events.hook = {};
    EXPECT_FALSE(offeredWhileDrawing);
    ASSERT_EQ(files.order.size(), 10u);
    std::optional<DraggedPicture> dragged = commands.PictureToDrag();
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->picture, window.Screen());
    EXPECT_EQ(dragged->file, "");
    program.Dialog().SaveToDesktop();
    ASSERT_EQ(files.order.size(), 11u);
    dragged = commands.PictureToDrag();
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->file, files.order.back());
}

// A finished picture offers to look into the point under the click, as the
// menu's last item, with what the picture was traced from; a cancelled one
// and one being drawn do not.
TEST_F(ProgramFixture, ProbingAPointOfTheFinishedPicture) {
    const auto offered = [&] {
        const auto menu = program.RenderWindowCommands().PopupMenu();
        return menu.back().command == MenuCommand::ProbePoint && menu.back().name == "m08" &&
               menu.back().caption == "この点を調べる";
    };
    bool offeredWhileDrawing = false;
    events.hook = [&] { offeredWhileDrawing |= offered() || program.RenderWindowCommands().PictureToProbe(); };
    Start();
    events.hook = {};
    EXPECT_FALSE(offeredWhileDrawing);
    ASSERT_TRUE(offered());
    const std::optional<ProbedPicture> probed = program.RenderWindowCommands().PictureToProbe();
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->scene.objects, State().scene.objects);
    EXPECT_TRUE(probed->view == State().view);
    EXPECT_EQ(probed->layout.width, probed->picture.Width());
    EXPECT_TRUE(SameImage(probed->picture, window.Screen()));

    int calls = 0;
    events.hook = [&] {
        if (++calls == 5) program.RenderWindowCommands().Cancel();
    };
    Start();
    EXPECT_FALSE(offered());
    EXPECT_FALSE(program.RenderWindowCommands().PictureToProbe());
}

// The way out of a finished or cancelled picture hides the window; it is
// not offered while a picture is drawn.
TEST_F(ProgramFixture, CloseHidesTheWindowWhenNothingIsDrawn) {
    const auto offered = [&] {
        for (const MenuItem& item : program.RenderWindowCommands().PopupMenu())
            if (item.command == MenuCommand::Close && item.caption == "閉じる") return true;
        return false;
    };
    bool offeredWhileDrawing = false;
    events.hook = [&] { offeredWhileDrawing |= offered(); };
    Start();
    events.hook = {};
    EXPECT_FALSE(offeredWhileDrawing);
    ASSERT_TRUE(window.Shown());
    const std::string finished = Caption();
    ASSERT_TRUE(offered());
    program.RenderWindowCommands().MenuChosen(MenuCommand::Close);
    EXPECT_FALSE(window.Shown());
    EXPECT_EQ(Caption(), finished);

    int calls = 0;
    events.hook = [&] {
        if (++calls == 5) program.RenderWindowCommands().Cancel();
    };
    Start();
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_TRUE(offered());
    program.RenderWindowCommands().m06_Click();
    EXPECT_FALSE(window.Shown());
}

using Saves = std::vector<std::pair<SavedAs, std::string>>;

// The saves of each picture the program records, kept in memory.
class MemoryPictureLog : public PictureLog {
public:
    std::uint64_t Record(const Recipe&, double, int, const Image&) override {
        entries.emplace_back();
        return entries.size();
    }
    void Saved(std::uint64_t ticket, SavedAs where, const std::string& path) override {
        if (ticket == 0) unnoted.push_back(path);
        else entries.at(ticket - 1).emplace_back(where, path);
    }
    std::vector<Saves> entries;  // the ticket is the place in here, from 1
    std::vector<std::string> unnoted;
};

class PictureLogTest : public ProgramFixture {
protected:
    PictureLogTest() {
        State().pictureLog = &log;
        // Every reading a second later: a picture drawn again would show
        // another drawing time.
        clock.step = 1.0 / SecondsPerDay;
        clock.secondsStep = 0.25;
    }
    MemoryPictureLog log;
};

// What the preview holds when the save button saves it decides the entry
// the save is noted on: a copy of the finished picture, still unchanged in
// the window, is that picture; a copy of another image is no entry's.
TEST_F(PictureLogTest, SaveOfACopiedPreviewIsNotedOnThePictureItShows) {
    struct Case {
        const char* name;
        std::function<void()> beforeCopy;
        bool noted;
    };
    RenderCommands& commands = program.RenderWindowCommands();
    const Case cases[] = {
        {"the finished picture", {}, true},
        {"the finished picture, cancelled after", [&] { commands.Form_DblClick(); }, true},
        {"the finished picture, its lists changed since", [&] { Settings().Choose(List::ObjectCount, "30"); }, true},
        {"a later picture, cancelled half-way",
         [&] {
             bool cancelled = false;
             events.hook = [&] {
                 if (program.Job().WalkPoint() > 12 && !std::exchange(cancelled, true)) commands.Cancel();
             };
             Start();
             events.hook = {};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.entries.clear();
        log.unnoted.clear();
        Settings().Choose(List::ObjectCount, "15");
        Start();
        ASSERT_EQ(log.entries.size(), 1u);
        if (c.beforeCopy) c.beforeCopy();
        commands.MenuChosen(MenuCommand::CopyToPreview);
        program.Dialog().SaveToDesktop();
        ASSERT_EQ(Caption(), "保存しました。");
        const std::string saved = files.order.back();
        if (c.noted) {
            EXPECT_EQ(log.entries[0], (Saves{{SavedAs::DesktopBmp, saved}}));
            EXPECT_TRUE(log.unnoted.empty());
        } else {
            EXPECT_TRUE(log.entries[0].empty());
            EXPECT_EQ(log.unnoted, std::vector<std::string>{saved});
        }
    }
}

// Copied to the preview, saved with the save button, then saved smooth
// from the render window: both saves are the finished picture's, the
// smooth one is made (the save button rebuilt the very scene the window
// shows), and the window's activation that follows draws nothing again,
// so there is one entry and the caption and report keep its drawing time.
TEST_F(PictureLogTest, SmoothSaveAfterTheSaveButtonIsOfTheSamePictureAndEntry) {
    RenderCommands& commands = program.RenderWindowCommands();
    Start();
    const std::string finished = Caption();
    const std::string report = this->report.text;
    ASSERT_EQ(log.entries.size(), 1u);
    commands.MenuChosen(MenuCommand::CopyToPreview);
    program.Dialog().SaveToDesktop();
    const std::size_t printed = window.Printed().size();
    commands.MenuChosen(MenuCommand::SaveAntiAliased);
    program.Job().Form_Activate();

    ASSERT_EQ(files.order.size(), 2u);
    EXPECT_TRUE(files.order[1].ends_with(".png"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0], (Saves{{SavedAs::DesktopBmp, files.order[0]}, {SavedAs::SmoothPng, files.order[1]}}));
    EXPECT_EQ(window.Printed().size(), printed);
    EXPECT_EQ(Caption(), finished + " 保存しました。");
    EXPECT_EQ(State().job.phase, JobPhase::Finished);
    EXPECT_EQ(this->report.text, report);
}

}  // namespace
}  // namespace tessaro::test
