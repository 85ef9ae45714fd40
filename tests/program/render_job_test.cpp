#include <algorithm>
#include <new>

#include "program/program_fixture.h"
#include "program/report_text.h"
#include "render/picture.h"
#include "render/same_image.h"

namespace tessaro::test {
namespace {

using RenderJobTest = ProgramFixture;

int Count(const std::vector<MemoryRenderWindow::PrintedLine>& lines, std::string_view prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& line) { return line.text.starts_with(prefix); }));
}

TEST_F(RenderJobTest, SinglePictureEndsWithPreviewClipboardReportAndCaption) {
    clock.now = TimeOfDay(15, 30, 0);
    Start();

    EXPECT_EQ(window.ClientWidth(), 320);
    EXPECT_EQ(window.ClientHeight(), 180);
    // Captions: emptied by the start, then one per block row (y = 0, 32, ... 160), then the end.
    ASSERT_GE(dialog.captions.size(), 3u);
    EXPECT_EQ(dialog.captions[0], "");
    EXPECT_EQ(dialog.captions[1], "0% Count=1 あと 00:00:00");
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:00");
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::Save) && Enabled(Command::NewNumber));
    EXPECT_FALSE(State().job.active);
    EXPECT_FALSE(window.Topmost());
    EXPECT_EQ(dialog.focused, 1);

    // The window shows the traced picture; the clipboard and preview hold it.
    const Image expected = RenderPicture(State().scene, State().view, Settings().switches,
                                         LayoutFor(320, 180, 32), 1);
    EXPECT_TRUE(SameImage(window.Screen(), expected));
    EXPECT_TRUE(SameImage(State().dialog.preview, expected));
    ASSERT_TRUE(clipboard.GetImage().has_value());
    EXPECT_TRUE(SameImage(*clipboard.GetImage(), expected));
    EXPECT_EQ(report.text, BuildReport(Settings(), TimeOfDay(15, 30, 0), TimeOfDay(15, 30, 0)));
    EXPECT_EQ(window.TimeItem(), "あと 00:00:00");
}

TEST_F(RenderJobTest, InformationTextAndEndEstimate) {
    clock.now = TimeOfDay(14, 5, 9);
    clock.step = 1.0 / SecondsPerDay;  // each reading one second later
    Start();
    const auto& printed = window.Printed();
    ASSERT_GE(printed.size(), 8u);
    EXPECT_EQ(printed[0].text, "  ▼キャンセル： [ESC]または、画面をダブルクリック");
    EXPECT_EQ(printed[1].text, "  ▽ｵﾌﾞｼﾞｪｸﾄ数：15  ばらつき：30/30/30  ズーム：0");
    EXPECT_EQ(printed[2].text, "  ▽描画種類　：111(地面・球・立方体)");
    EXPECT_EQ(printed[3].text, "  ▽クオリティ： 32:ラフレイアウト");
    EXPECT_EQ(printed[4].text, "　▽サイズ　　： 90:画面 1/6");
    EXPECT_EQ(printed[6].text, " ");
    EXPECT_DOUBLE_EQ(printed[0].y, 180 / 1.7);
    EXPECT_FLOAT_EQ(window.FontPoints(), 180.0f / 28);
    // The estimate is printed once, at the third block row, six lines below the top.
    EXPECT_EQ(Count(printed, "  ▼終了予定　："), 1);
}

// The estimates come from a monotonic clock read to a fraction of a second,
// while the time of day stands still: a picture of a few seconds gets a
// remaining time and an end after its start, shown to the whole second.
TEST_F(RenderJobTest, EstimatesMeasureFractionsOfASecond) {
    struct Case {
        double secondsPerReading;  // the clock is read once per picture and once per block row
        const char* captionAtSecondRow;
        const char* end;
    };
    // At y = 32 the first row took two readings: R = (180 - 32) / 32 rows * 2 readings.
    // At y = 64 the row time is 3 readings / 2 rows: end = start + 1.5 readings * 180 / 32.
    const Case cases[] = {
        {0.4, "18% Count=1 あと 00:00:04", "  ▼終了予定　：14時05分12秒"},
        {10, "18% Count=1 あと 00:01:32", "  ▼終了予定　：14時06分33秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsPerReading);
        clock.now = TimeOfDay(14, 5, 9);
        clock.seconds = 1000;
        clock.secondsStep = c.secondsPerReading;
        dialog.captions.clear();
        const std::size_t printedBefore = window.Printed().size();
        Start();
        ASSERT_GE(dialog.captions.size(), 3u);
        EXPECT_EQ(dialog.captions[2], c.captionAtSecondRow);
        const std::vector<MemoryRenderWindow::PrintedLine> printed(window.Printed().begin() + printedBefore,
                                                                   window.Printed().end());
        const auto end = std::find_if(printed.begin(), printed.end(),
                                      [](const auto& line) { return line.text.starts_with("  ▼終了予定"); });
        ASSERT_NE(end, printed.end());
        EXPECT_EQ(end->text, c.end);
        EXPECT_EQ(printed[5].text, "  ▽開始時刻　：14時05分09秒");
    }
}

// Work before the first block row has started, the first dispatch included
// (the window's first paint, loading its fonts), is not charged to the rows
// the end estimate is worked out from: the program's first picture gets the
// estimate that the same picture gets later.
TEST_F(RenderJobTest, FirstEstimateIsNotChargedWithStartUpWork) {
    clock.now = TimeOfDay(14, 5, 9);
    clock.secondsStep = 0.4;
    events.hook = [&] {
        if (events.calls == 1) clock.seconds += 30;  // the program's first dispatch
    };
    std::vector<std::string> ends;
    for (int picture = 0; picture < 2; ++picture) {
        const std::size_t before = window.Printed().size();
        Start();
        for (std::size_t i = before; i < window.Printed().size(); ++i)
            if (window.Printed()[i].text.starts_with("  ▼終了予定")) ends.push_back(window.Printed()[i].text);
    }
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(ends[0], "  ▼終了予定　：14時05分12秒");
}

// Every failed save or copy says why in the failure log; the caption only
// says that it failed.
TEST_F(RenderJobTest, FailedSavesAndCopiesSayWhy) {
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string logged;
    };
    const Case cases[] = {
        {"save button", [this] { program.Dialog().SaveToDesktop(); }, "save: disk full"},
        {"series", [this] {
             Settings().series = true;
             Start();
         }, "series save: disk full"},
        {"smooth save", [this] { program.RenderWindowCommands().SaveAntiAliased(); }, "smooth save: disk full"},
        {"clipboard", [this] {
             clipboard.failing = true;
             program.RenderWindowCommands().CopyToPreview();
         },
         "copy to the clipboard: no clipboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().series = false;
        files.failing = false;
        clipboard.failing = false;
        Start();
        std::vector<std::string> log;
        State().failureLog = [&](std::string_view line) { log.emplace_back(line); };
        files.failing = true;
        c.run();
        State().failureLog = {};
        EXPECT_EQ(log, std::vector<std::string>{c.logged});
    }
}

TEST_F(RenderJobTest, SeriesSavesTenNumberedFilesWithoutReplacing) {
    Settings().series = true;
    Start();
    EXPECT_EQ(Caption(), "描画終了！(11)ﾌｧｲﾙ - 00:00:00");
    ASSERT_EQ(files.order.size(), 10u);
    // All within the same second: the names get _02, _03, ... instead of
    // replacing, and sort in the order they were saved.
    EXPECT_EQ(files.order[0], "/home/user/Desktop/Tessaro120000.BMP");
    EXPECT_EQ(files.order[1], "/home/user/Desktop/Tessaro120000_02.BMP");
    EXPECT_EQ(files.order[9], "/home/user/Desktop/Tessaro120000_10.BMP");
    EXPECT_TRUE(std::is_sorted(files.order.begin(), files.order.end()));
    // Each picture has its own scene even though the clock never moved.
    EXPECT_FALSE(SameImage(files.saved[files.order[0]], files.saved[files.order[1]]));
    EXPECT_TRUE(SameImage(State().dialog.preview, window.Screen()));
    EXPECT_EQ(Settings().dataNumber, "4711");
}

TEST_F(RenderJobTest, UntickingTheSeriesEndsAfterTheCurrentPicture) {
    Settings().series = true;
    events.hook = [&] {
        if (files.order.size() == 2) Settings().series = false;
    };
    Start();
    EXPECT_EQ(files.order.size(), 2u);
    EXPECT_EQ(Caption(), "描画終了！(3)ﾌｧｲﾙ - 00:00:00");
}

TEST_F(RenderJobTest, FailingSeriesSaveStopsTheSeriesAndKeepsThePicture) {
    Settings().series = true;
    files.failing = true;
    Start();
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:00 保存できませんでした。");
    EXPECT_FALSE(State().job.active);
    EXPECT_FALSE(State().dialog.preview.Empty());
    EXPECT_TRUE(SameImage(window.Screen(), State().dialog.preview));
    EXPECT_FALSE(report.text.empty());
}

TEST_F(RenderJobTest, RecoveryRestartsThePictureWithANewScene) {
    events.hook = [&] {
        if (events.calls == 7) BreakScene(State().scene);
    };
    Start();
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 2);
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:00");
    EXPECT_TRUE(Enabled(Command::Start));
}

TEST_F(RenderJobTest, FailureInsideRecoveryEndsTheJobCleanly) {
    events.hook = [&] {
        if (events.calls != 3) return;
        BreakScene(State().scene);
        // A window wider than any picture makes the rebuild's view fail as well.
        window.Resize({40000, 2});
    };
    Start();
    EXPECT_EQ(Caption(), Texts().String(TextId::Failed));
    EXPECT_FALSE(State().job.active);
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::NewNumber));
    // Like an ended job, an activation of the window does not start it again.
    const std::size_t printed = window.Printed().size();
    program.Job().Form_Activate();
    EXPECT_EQ(window.Printed().size(), printed);
}

TEST_F(RenderJobTest, PersistentFailureGivesUpInsteadOfLoopingForever) {
    events.hook = [&] {
        if (!SceneBroken(State().scene)) BreakScene(State().scene);
    };
    Start();
    EXPECT_EQ(Caption(), Texts().String(TextId::Failed));
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 11);
}

TEST_F(RenderJobTest, RunningOutOfMemoryEndsTheJobWithoutANewScene) {
    events.hook = [&] {
        if (events.calls == 7) throw std::bad_alloc();
    };
    Start();
    EXPECT_EQ(Caption(), Texts().String(TextId::Failed));
    EXPECT_TRUE(State().job.outOfMemory);
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 1);
    EXPECT_TRUE(Enabled(Command::Start) && Enabled(Command::NewNumber));
}

// The phase is set with each caption: drawing, then how the job ended, and
// idle again once the parameter window writes a caption of its own.
TEST_F(RenderJobTest, PhaseIsSetWithEachCaption) {
    EXPECT_EQ(State().job.phase, JobPhase::Idle);
    std::vector<JobPhase> whileDrawing;
    events.hook = [&] { whileDrawing.push_back(State().job.phase); };
    Start();
    events.hook = {};
    ASSERT_FALSE(whileDrawing.empty());
    EXPECT_TRUE(std::all_of(whileDrawing.begin(), whileDrawing.end(),
                            [](JobPhase phase) { return phase == JobPhase::Drawing; }));
    EXPECT_EQ(State().job.phase, JobPhase::Finished);
    EXPECT_FALSE(State().job.seriesSaveFailed);
    program.Dialog().NewNumber();
    EXPECT_EQ(State().job.phase, JobPhase::Idle);

    events.hook = [&] {
        if (!SceneBroken(State().scene)) BreakScene(State().scene);
    };
    Start();
    EXPECT_EQ(State().job.phase, JobPhase::Failed);
}

struct RefusedActivation {
    const char* name;
    const char* caption;
    friend void PrintTo(const RefusedActivation& c, std::ostream* out) { *out << c.name; }
};

class RefusedActivationTest : public ProgramFixture, public ::testing::WithParamInterface<RefusedActivation> {};

TEST_P(RefusedActivationTest, StartsNothing) {
    program.Dialog().Start();
    State().dialog.caption = GetParam().caption;
    program.Job().Form_Activate();
    EXPECT_TRUE(window.Printed().empty());
    EXPECT_FALSE(State().job.active);
}

INSTANTIATE_TEST_SUITE_P(Captions, RefusedActivationTest,
                         ::testing::Values(RefusedActivation{"Finished", "描画終了！(1)ﾌｧｲﾙ - 00:00:03"},
                                           RefusedActivation{"Cancelled", "キャンセルしました。"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderJobTest, ActivationWhileAJobRunsStartsNothing) {
    bool nested = false;
    events.hook = [&] {
        if (events.calls == 5 && !nested) {
            nested = true;
            program.Job().Form_Activate();
        }
    };
    Start();
    ASSERT_TRUE(nested);
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 1);
}

TEST_F(RenderJobTest, LiveViewChangeAppliesFromTheNextPixel) {
    const int switchAt = 20;  // traces before the change
    // Block mode, 11 blocks a row: each row yields at its start and twice a
    // block. The change is made in the yield before the 20th block is painted.
    const int changePoint = 19 / 11 * 23 + 2 + 19 % 11 * 2 + 1;
    ViewBasis before, after;
    events.hook = [&] {
        if (events.calls == changePoint && before == ViewBasis{}) {
            before = State().view;
            Settings().Choose(List::EyeX, "-30");
            program.Dialog().ApplyEye();
            after = State().view;
        }
    };
    Start();
    ASSERT_FALSE(before == after);
    // Block mode: blocks in walk order, one trace each; the first 20 with the
    // old view, the rest with the new one.
    int traced = 0;
    for (int y = 0; y < 180; y += 32)
        for (int x = 0; x <= 320; x += 32, ++traced) {
            if (x >= 320) continue;
            const ViewBasis& view = traced < switchAt ? before : after;
            const Rgb c = TracePixel(State().scene, view, Settings().switches, x, y, 320, 180);
            EXPECT_EQ(window.Screen().At(x, y), PackColour(c.red, c.green, c.blue)) << x << ',' << y;
        }
}

TEST_F(RenderJobTest, SaveDuringAPictureRebuildsTheSceneItUses) {
    bool saved = false;
    events.hook = [&] {
        if (events.calls == 10 && !saved) {
            saved = true;
            Settings().Choose(List::ObjectCount, "40");
            program.Dialog().SaveToDesktop();
        }
    };
    Start();
    EXPECT_EQ(State().scene.objects, 40);
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:00");
}

TEST_F(RenderJobTest, StartDuringACancelledJobRunsAfterItHasLeft) {
    int printedWhenNestedReturned = -1;
    bool done = false;
    events.hook = [&] {
        if (events.calls == 5 && !done) {
            done = true;  // the cancel yields too
            program.RenderWindowCommands().Cancel();
            program.Dialog().Start();
            program.Job().Form_Activate();  // the window is shown again
            printedWhenNestedReturned = static_cast<int>(window.Printed().size());
        }
    };
    Start();
    // The nested activation started nothing; the new job ran after the old one left.
    EXPECT_EQ(printedWhenNestedReturned, 8);
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 2);
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:00");
    EXPECT_FALSE(program.Job().Running());
}

TEST_F(RenderJobTest, AStartCancelledAgainBeforeTheOldJobLeftDoesNotRun) {
    bool done = false;
    events.hook = [&] {
        if (events.calls == 5 && !done) {
            done = true;
            program.RenderWindowCommands().Cancel();
            program.Dialog().Start();
            program.Job().Form_Activate();
            program.RenderWindowCommands().Cancel();
        }
    };
    Start();
    EXPECT_EQ(Count(window.Printed(), "  ▼キャンセル"), 1);
    EXPECT_EQ(Caption(), "キャンセルしました。");
}

TEST_F(RenderJobTest, TimesAcrossMidnightArePositive) {
    clock.now = TimeOfDay(23, 59, 50);
    // The clock passes midnight once the drawing has begun.
    events.hook = [&] { clock.now = TimeOfDay(0, 0, 10); };
    Start();
    EXPECT_EQ(Caption(), "描画終了！(1)ﾌｧｲﾙ - 00:00:20");
    EXPECT_TRUE(report.text.ends_with("00時00分20秒"));
}

TEST_F(RenderJobTest, ClosingTheProgramStopsTheDrawingWhereItIs) {
    Image atClose;
    events.hook = [&] {
        if (events.calls != 4) return;  // the start of the second block
        program.Form_Unload();
        atClose = window.Screen();
    };
    Start();
    // Nothing was painted after the close.
    EXPECT_TRUE(SameImage(window.Screen(), atClose));
    EXPECT_EQ(Caption().find("描画終了"), std::string::npos);
    EXPECT_TRUE(report.text.empty());
}

}  // namespace
}  // namespace tessaro::test
