/*
 * Tests LibraryRecorder as the program's picture log: which drawn pictures become library entries
 * and which saves attach to them. Each test gets a fresh temporary folder named after the process
 * and the test. Recorder() builds a recorder whose messages go to messages_ and whose clock always
 * returns 1000, and installs it as State().pictureLog. Entries() flushes the recorder and reads
 * the file through a separate read-only Library, oldest entry first. The tests then drive the
 * program (drawing, cancelling, saving, series, restoring) and compare the entries.
 */
#include "library/library_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "program/program_fixture.h"
#include "program/recipe_picture.h"
#include "program/recipe_texts.h"
#include "render/thumbnail.h"

namespace tessaro::test {

// The definition is with the library tests. It returns a folder path under which nothing can be
// created.
std::string ReadOnlyFolder(const std::filesystem::path& writable);

// The program's pictures recorded into a library in a fresh folder.
class RecorderTest : public ProgramFixture {
protected:
    // The process id and the test name in the folder name keep tests and parallel runs apart.
    // remove_all clears whatever an earlier run left there.
    RecorderTest()
        : folder_(std::filesystem::temp_directory_path() /
                  ("tessaro-recorder-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~RecorderTest() override {
        // The recorder is released first so it stops using the file before the folder goes. Write
        // permission is added back to the read-only subfolder so remove_all can delete it. The
        // error_code overload puts any error into ignored_ when that folder does not exist.
        recorder_.reset();
        std::filesystem::permissions(folder_ / "read-only", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored_);
        std::filesystem::remove_all(folder_);
    }

    LibraryRecorder& Recorder(const std::string& path) {
        recorder_ = std::make_unique<LibraryRecorder>(LibraryRecorder::Options{
            path, Texts(), [this](const std::string& m) { messages_.push_back(m); }, nullptr, [] { return 1000; }});
        State().pictureLog = recorder_.get();
        return *recorder_;
    }
    std::string LibraryPath() const { return (folder_ / "library.sqlite3").string(); }

    // Every entry, oldest first.
    std::vector<LibraryEntry> Entries() {
        // Flushing first gets whatever the recorder still holds into the file before another
        // connection reads it.
        recorder_->Flush();
        const Library library(LibraryPath(), Library::Access::Read);
        std::vector<LibraryEntry> entries = library.Page({}, 0, 1000);
        // Page lists newest first. After the reverse, index 0 is the oldest entry. Only the first
        // 1000 entries are read.
        std::reverse(entries.begin(), entries.end());
        return entries;
    }

    std::filesystem::path folder_;
    std::error_code ignored_;
    std::unique_ptr<LibraryRecorder> recorder_;
    std::vector<std::string> messages_;
};

TEST_F(RecorderTest, FinishedPictureAndItsSavesAreRecorded) {
    Recorder(LibraryPath());
    // Moving the fake clock a quarter second per step makes the recorded drawing time greater than
    // zero.
    clock.secondsStep = 0.25;
    Start();
    const std::vector<LibraryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const LibraryEntry& entry = entries[0];
    EXPECT_EQ(entry.madeAt, 1000);
    Recipe expected = RecipeOf(Settings());
    // The recipe takes the window size, 320 x 180, on top of what the dialog's settings give.
    expected.window = {320, 180};
    EXPECT_EQ(entry.recipe, expected);
    EXPECT_EQ(entry.recipe.dataNumber, "4711");
    EXPECT_GT(entry.drawingSeconds, 0.0);
    EXPECT_EQ(entry.thumbnail, ThumbnailPng(State().dialog.preview));
    EXPECT_TRUE(entry.desktopBmp.empty());

    program.RenderWindowCommands().SaveAntiAliased();
    program.Dialog().SaveToDesktop();
    // files.order lists saves in the order they were made, so index 0 is the smooth PNG and index
    // 1 the desktop BMP.
    ASSERT_EQ(files.order.size(), 2u);
    const LibraryEntry saved = Entries().at(0);
    EXPECT_EQ(saved.smoothPng, files.order[0]);
    EXPECT_EQ(saved.desktopBmp, files.order[1]);
    EXPECT_TRUE(messages_.empty());
}

// The render window draws its picture again when it is activated after the
// save button: the same picture is the same entry, and keeps its saves,
// unless the user deleted that entry meanwhile.
TEST_F(RecorderTest, PictureDrawnAgainOnActivationAfterASaveIsTheSameEntry) {
    Recorder(LibraryPath());
    Start();
    program.Dialog().SaveToDesktop();
    // Activation draws the picture again. Because it is the same picture, the count stays at one
    // and both saves stay on that entry.
    program.Job().Form_Activate();
    ASSERT_EQ(State().job.phase, JobPhase::Finished);
    program.RenderWindowCommands().SaveAntiAliased();
    std::vector<LibraryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].desktopBmp, files.order.at(0));
    EXPECT_EQ(entries[0].smoothPng, files.order.at(1));

    // The entry is deleted through a writer of its own. The next save has no entry to attach to,
    // and the redraw records a new entry without the BMP.
    Library(LibraryPath(), Library::Access::Write).Delete(entries[0].id);
    program.Dialog().SaveToDesktop();
    program.Job().Form_Activate();
    entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].desktopBmp.empty());
}

TEST_F(RecorderTest, CancelledPicturesAndRecordingOffLeaveNoEntry) {
    LibraryRecorder& recorder = Recorder(LibraryPath());
    bool cancelled = false;
    events.hook = [&] {
        // Cancelling once the walk passes point 3 stops the first picture early, so it is never
        // recorded.
        if (!cancelled && program.Job().WalkPoint() > 3) {
            cancelled = true;
            program.RenderWindowCommands().Cancel();
        }
    };
    Start();
    ASSERT_EQ(State().job.phase, JobPhase::Cancelled);
    events.hook = nullptr;
    // While recording is off, the picture is not recorded and the save after it belongs to no
    // entry. The third picture, recorded again, is therefore the only entry, and it has no BMP.
    recorder.SetEnabled(false);
    Start();
    ASSERT_EQ(State().job.phase, JobPhase::Finished);
    // The save of a picture that was not recorded belongs to no entry.
    program.Dialog().SaveToDesktop();
    recorder.SetEnabled(true);
    Start();
    const std::vector<LibraryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].desktopBmp.empty());
}

TEST_F(RecorderTest, SeriesPicturesCarryTheirSeedPlaceAndFileAndRestoreToTheSamePicture) {
    Recorder(LibraryPath());
    Settings().series = true;
    Start();
    const std::vector<LibraryEntry> entries = Entries();
    // A series run gives 11 entries but only 10 files. For entry k, the seed is present when k >
    // 0, the file is files.order[k] when k < 10, and the place is k + 1.
    ASSERT_EQ(entries.size(), 11u);
    ASSERT_EQ(files.order.size(), 10u);
    EXPECT_EQ(entries[0].recipe.seed, std::nullopt);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k].recipe.seed.has_value(), k > 0) << k;
        EXPECT_EQ(entries[k].seriesFile, k < 10 ? files.order[k] : "") << k;
        EXPECT_EQ(entries[k].seriesPlace, static_cast<int>(k) + 1) << k;
    }

    // The fourth picture again, after other lists were chosen.
    const Image fourth = files.saved.at(files.order[3]);
    Settings().series = false;
    Settings().lists[List::Mirror].Select(0);
    Settings().dataNumber = "1";
    // Restoring the fourth entry's recipe must outweigh the lists and data number changed just
    // before, or the picture would differ from the saved fourth file.
    program.Dialog().Restore(entries[3].recipe);
    Start();
    EXPECT_EQ(State().dialog.preview, fourth);
    // It is recorded again, with the same recipe, as a picture of its own.
    EXPECT_EQ(Entries().back().recipe, entries[3].recipe);
    EXPECT_EQ(Entries().back().seriesPlace, 0);
}

TEST_F(RecorderTest, UnwritableLibraryTurnsRecordingOffAndDrawingGoesOn) {
    // The path lies under a folder where nothing can be created. The series still finishes and
    // saves its 10 files, and the failure shows up only after Flush.
    LibraryRecorder& recorder = Recorder(ReadOnlyFolder(folder_) + "/tessaro/library.sqlite3");
    Settings().series = true;
    Start();
    EXPECT_EQ(State().job.phase, JobPhase::Finished);
    EXPECT_EQ(files.order.size(), 10u);
    recorder.Flush();
    EXPECT_TRUE(recorder.Failed());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].starts_with(Texts().String(TextId::LibraryOff))) << messages_[0];
    // Nothing more is handed to it for the rest of the session.
    EXPECT_EQ(recorder.Record({}, 0, 0, Image(2, 2)), 0u);
}

TEST_F(RecorderTest, DamagedLibraryIsReportedAndRecordingGoesOn) {
    {
        // A file of 4096 '#' bytes is no SQLite database. The recorder reports it once with the
        // set-aside text and records into a new file.
        std::ofstream(LibraryPath()) << std::string(4096, '#');
    }
    Recorder(LibraryPath());
    Start();
    ASSERT_EQ(Entries().size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].starts_with(Texts().String(TextId::LibrarySetAside))) << messages_[0];
}

}  // namespace tessaro::test

namespace tessaro::test {

// Drawn again from its recipe, away from the render job: the picture, and
// with the smooth save's samples its file, texts included.
TEST_F(RecorderTest, RemadeEntryIsThePictureAndItsSmoothSave) {
    Recorder(LibraryPath());
    Start();
    program.RenderWindowCommands().SaveAntiAliased();
    const LibraryEntry entry = Entries().at(0);
    // Drawing from the stored recipe with no stop token gives back the picture shown in the
    // preview.
    const std::optional<RecipePicture> same = DrawRecipe(entry.recipe, 2, {});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->image, State().dialog.preview);
    int calls = 0, total = 0;
    Recipe smooth = entry.recipe;
    smooth.samples = AntiAliasSamples;
    // The callback receives (done, rows). Counting the calls and keeping the last rows argument
    // shows it runs once per row. With AntiAliasSamples the result matches the smooth PNG, and the
    // texts in that PNG decode back to the same recipe.
    const std::optional<RecipePicture> drawn = DrawRecipe(smooth, 2, {}, [&](int, int rows) { ++calls, total = rows; });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->image, files.saved.at(entry.smoothPng));
    EXPECT_EQ(calls, total);
    EXPECT_EQ(RecipeOfTexts(files.pngTexts.at(entry.smoothPng)), smooth);

    // A stop asked for ends it without a picture.
    std::stop_source stop;
    // A larger window and more samples leave rows still to draw when the stop is requested after
    // the second one, so DrawRecipe returns no picture.
    smooth.window = {640, 360};
    smooth.samples = 2;
    const std::optional<RecipePicture> stopped = DrawRecipe(smooth, 2, stop.get_token(), [&](int done, int) {
        if (done == 2) stop.request_stop();
    });
    EXPECT_FALSE(stopped);
}

TEST_F(RecorderTest, LibraryFollowsCloseInThePopupMenuWhenThereIsOne) {
    RenderCommands& commands = program.RenderWindowCommands();
    // Until an opener is set, the menu has no library item.
    for (const MenuItem& item : commands.PopupMenu()) EXPECT_NE(item.command, MenuCommand::ShowLibrary);
    int opened = 0;
    commands.SetLibraryOpener([&] { ++opened; });
    // The item is checked before any picture and after a finished one. Choosing it calls the
    // opener each time, so `opened` reaches 2.
    for (bool finished : {false, true}) {
        if (finished) Start();
        const std::vector<MenuItem> menu = commands.PopupMenu();
        const auto library = std::find_if(menu.begin(), menu.end(),
                                          [](const MenuItem& item) { return item.command == MenuCommand::ShowLibrary; });
        ASSERT_NE(library, menu.end());
        EXPECT_EQ(library->name, "m07");
        EXPECT_EQ(library->caption, "ライブラリ");
        ASSERT_NE(library, menu.begin());
        EXPECT_EQ(std::prev(library)->name, "m06");
        // Only the probe's item may come after it.
        if (std::next(library) != menu.end()) {
            EXPECT_EQ(std::next(library)->command, MenuCommand::ProbePoint);
        }
        commands.MenuChosen(library->command);
    }
    EXPECT_EQ(opened, 2);
}

}  // namespace tessaro::test
