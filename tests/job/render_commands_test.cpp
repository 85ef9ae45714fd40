/*
 * Tests the render window's commands: Escape, double click, closing the window, the right button's
 * popup menu and its copy and time items, all driven through ProgramFixture. A test that must act
 * while a picture is being drawn sets events.hook, which runs at each yield of the job. The hook
 * picks its moment from tracer.traces and uses a flag so that it acts only once. Start then runs
 * the job, and the checks read the caption, the enabled commands, the job state and the counters
 * of the fake window.
 */
#include "job/program_fixture.h"

namespace tessaro::testing {
namespace {

// Pressing Escape once is enough. `cancelled` stops later yields that see the same trace count
// from pressing it again.
class CancelTest : public ProgramFixture {
protected:
    // Cancels inside the yield that follows trace number `trace`.
    void CancelAfterTrace(int trace) {
        events.hook = [this, trace] {
            if (tracer.traces == trace && !cancelled) {
                cancelled = true;
                program.RenderWindowCommands().Form_KeyPress(27);
            }
        };
    }
    bool cancelled = false;
};

TEST_F(CancelTest, BlockModePaintsTheRestOfTheBlockAndNothingMore) {
    // After six traces the window counts six fills. The block that was traced before the cancel is
    // still painted, and no seventh block is traced.
    CancelAfterTrace(6);  // inside the yield before block 6 is painted
    Start();
    EXPECT_EQ(window.fills, 6);
    EXPECT_EQ(tracer.traces, 6);
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::NewNumber));
    EXPECT_FALSE(Enabled(Command::Save));
    EXPECT_FALSE(State().jobActive);
    EXPECT_TRUE(report.text.empty());
    EXPECT_FALSE(window.Topmost());
    // With the kept image on, the block painted after the cancel lands in it.
    EXPECT_TRUE(window.KeepingImage());
    // The kept image equals the screen, so the block painted after the cancel was copied into it
    // as well.
    EXPECT_TRUE(window.Kept() == window.Screen());
}

TEST_F(CancelTest, FineModePaintsTheRestOfTheTile) {
    Settings().lists[List::Quality].Select(0);
    // The cancel comes after 4 traces, yet both counts reach 16, which is four rows of four. The
    // tile in progress is finished before the job stops.
    CancelAfterTrace(4);  // the first row of four of the first tile is traced
    Start();
    EXPECT_EQ(tracer.traces, 16);
    EXPECT_EQ(window.pixels, 16);
}

TEST_F(CancelTest, AfterAFinishedPictureKeepsTheSaveButton) {
    Start();
    ASSERT_TRUE(Enabled(Command::Save));
    // A double click cancels like Escape. Once the picture is finished, Save stays enabled and
    // focus goes to 2 instead of the 1 seen after closing.
    program.RenderWindowCommands().Form_DblClick();
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_TRUE(Enabled(Command::Save));
    EXPECT_EQ(dialog.focused, 2);
}

TEST_F(CancelTest, ClosingTheWindowWhileDrawingCancels) {
    events.hook = [this] {
        if (tracer.traces == 6 && !cancelled) {
            cancelled = true;
            program.RenderWindowCommands().CloseRequested();
        }
    };
    Start();
    EXPECT_EQ(tracer.traces, 6);
    EXPECT_EQ(Caption(), "キャンセルしました。");
    EXPECT_FALSE(State().jobActive);
    EXPECT_TRUE(report.text.empty());
}

TEST_F(ProgramFixture, ClosingTheWindowAfterAPictureChangesNothing) {
    Start();
    const std::string finished = Caption();
    // Closing the window once the job has finished leaves the finished caption as it is.
    program.RenderWindowCommands().CloseRequested();
    EXPECT_EQ(Caption(), finished);
    EXPECT_EQ(dialog.focused, 1);
}

TEST_F(ProgramFixture, OnlyEscapeAndTheRightButtonAct) {
    // None of these key codes is 27 (Escape), so the caption keeps its title.
    for (int code : {13, 32, 26, 28}) program.RenderWindowCommands().Form_KeyPress(code);
    EXPECT_EQ(Caption(), std::string(TitleCaption));
    // Form_MouseDown is static and returns true only for button 2.
    EXPECT_FALSE(RenderCommands::Form_MouseDown(1));
    EXPECT_FALSE(RenderCommands::Form_MouseDown(4));
    EXPECT_TRUE(RenderCommands::Form_MouseDown(2));
}

TEST_F(ProgramFixture, PopupMenuItemsAndTheLiveTimeItem) {
    auto menu = program.RenderWindowCommands().PopupMenu();
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].caption, "キャンセル");
    EXPECT_EQ(menu[1].caption, "-");
    EXPECT_EQ(menu[2].caption, "現在の画像をコピー");
    ASSERT_EQ(menu[2].submenu.size(), 2u);
    EXPECT_EQ(menu[2].submenu[0].caption, "クリップボードへコピー");
    EXPECT_EQ(menu[2].submenu[1].caption, "プレビューへコピー");
    EXPECT_EQ(menu[4].name, "m04");
    EXPECT_EQ(menu[4].caption, "(Time)");

    std::string seen;
    events.hook = [&] {
        // The caption of item 4 is read once, during the third trace, to see the remaining time
        // while drawing is under way.
        if (tracer.traces == 3 && seen.empty()) seen = program.RenderWindowCommands().PopupMenu()[4].caption;
    };
    Start();
    EXPECT_EQ(seen, "あと 00:00:00");
    // Choosing m04 after the picture is finished puts the finished caption back.
    program.RenderWindowCommands().MenuChosen("m04");
    EXPECT_EQ(Caption().find("描画終了！"), 0u);
}

TEST_F(ProgramFixture, CopyCommandsCaptureTheWindowAsItIsNow) {
    Image screenAtCopy, previewAtCopy;
    bool copied = false;
    events.hook = [&] {
        if (tracer.traces == 12 && !copied) {
            copied = true;
            // m03 copies the window into the preview at that moment. The preview still differs
            // from the final screen afterwards, which proves it was not refreshed later.
            program.RenderWindowCommands().MenuChosen("m03");
            screenAtCopy = window.Screen();
            previewAtCopy = State().dialog.preview;
        }
    };
    Start();
    // The copy shows the half-painted window.
    EXPECT_TRUE(previewAtCopy == screenAtCopy);
    EXPECT_FALSE(previewAtCopy == window.Screen());

    clipboard.Clear();
    // m02 copies the current screen to the clipboard and leaves the kept image off.
    program.RenderWindowCommands().MenuChosen("m02");
    ASSERT_TRUE(clipboard.GetImage().has_value());
    EXPECT_TRUE(*clipboard.GetImage() == window.Screen());
    EXPECT_FALSE(window.KeepingImage());
}

}  // namespace
}  // namespace tessaro::testing
