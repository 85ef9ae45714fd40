// The picture library at 100,000 entries: opening its window (what the
// grid's model reads: a connection, the count, the first page and the
// thumbnails of the cells in view; decoding them is the window's own),
// scrolling a page further, a search,
// the whole read-only listing of tessaro-render --library-list, and
// recording one 1920 x 1080 picture, both the part on the user-interface
// thread and the part on the recorder's thread. The library is filled once,
// in $TMPDIR/tessaro-library-bench, and kept for later runs.
//
//   library_bench
#include <filesystem>

#include <benchmark/benchmark.h>

#include "library/library_recorder.h"
#include "program/command_line.h"
#include "program/picture_setup.h"
#include "program/program_state.h"
#include "render/picture.h"
#include "render/thumbnail.h"

namespace tessaro {
namespace {

constexpr int Entries = 100'000;

// A picture of data number 4711 with the default lists, at `size`.
Image Picture(PixelSize size, int quality) {
    Recipe recipe;
    recipe.dataNumber = "4711";
    recipe.window = size;
    const PictureSetup setup = SetUpPicture(recipe);
    return RenderPicture(setup.scene, setup.view, recipe.switches, LayoutFor(size.width, size.height, quality), 0);
}

LibraryEntry EntryOf(std::int64_t i) {
    LibraryEntry entry;
    entry.recipe.dataNumber = std::to_string(i);
    entry.recipe.window = {1920, 1080};
    entry.favourite = i % 10 == 0;
    return entry;
}

// The library with its 100,000 entries, each with the thumbnail of a real picture.
const std::string& FilledLibrary() {
    static const std::string path = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaro-library-bench";
        const std::string file = (folder / "library.sqlite3").string();
        Library library(file, Library::Access::Write);
        const std::int64_t have = library.Count({});
        if (have < Entries) {
            const std::vector<std::uint8_t> thumbnail = ThumbnailPng(Picture({1920, 1080}, 4));
            for (std::int64_t i = have; i < Entries; ++i) {
                LibraryEntry entry = EntryOf(i);
                entry.thumbnail = thumbnail;
                library.Record(entry);
            }
        }
        return file;
    }();
    return path;
}

// The grid's page, as LibraryModel::PageSize; and the cells a full-HD
// screen shows of it.
constexpr int PageSize = 60;
constexpr int CellsInView = 40;

// The page's entries, and the thumbnails of its first `shown` as the grid
// reads them, one entry at a time.
std::size_t ReadPage(const Library& library, std::int64_t beforeId, int shown) {
    const std::vector<LibraryEntry> page = library.Page({}, beforeId, PageSize, Library::Thumbnails::Skip);
    std::size_t bytes = 0;
    for (int i = 0; i < shown && i < static_cast<int>(page.size()); ++i)
        bytes += library.Thumbnail(page[static_cast<std::size_t>(i)].id).size();
    return bytes;
}

// What the window reads when it opens: a connection, the count, the first
// page and the thumbnails in view.
void OpenWindow(benchmark::State& state) {
    const std::string& path = FilledLibrary();
    for (auto _ : state) {
        const Library library(path, Library::Access::Write);
        benchmark::DoNotOptimize(library.Count({}));
        benchmark::DoNotOptimize(ReadPage(library, 0, CellsInView));
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

// One more page as the grid scrolls it through the view, deep in the list:
// after the entry it ended with.
void ScrollOnePage(benchmark::State& state) {
    const Library library(FilledLibrary(), Library::Access::Write);
    const std::int64_t deep = library.Page({}, 0, 1).at(0).id - 90'000;
    for (auto _ : state) benchmark::DoNotOptimize(ReadPage(library, deep, PageSize));
}
BENCHMARK(ScrollOnePage)->Unit(benchmark::kMillisecond);

// Finding a data number that no entry has: every entry is looked at.
void SearchMissing(benchmark::State& state) {
    const Library library(FilledLibrary(), Library::Access::Write);
    for (auto _ : state) benchmark::DoNotOptimize(library.Count({false, "x"}));
}
BENCHMARK(SearchMissing)->Unit(benchmark::kMillisecond);

// What tessaro-render --library-list does, but for the printing: the file
// opened read-only, every entry read newest first in pages of 500 without
// its thumbnail, and each made its command line.
void ListEverything(benchmark::State& state) {
    const std::string& path = FilledLibrary();
    for (auto _ : state) {
        const Library library(path, Library::Access::Read);
        std::size_t listed = 0, bytes = 0;
        for (std::int64_t before = 0;;) {
            const std::vector<LibraryEntry> page = library.Page({}, before, 500, Library::Thumbnails::Skip);
            for (const LibraryEntry& entry : page) bytes += EntryCommandLine(entry).size();
            listed += page.size();
            if (page.size() < 500) break;
            before = page.back().id;
        }
        if (listed != Entries) state.SkipWithError("not every entry was listed");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ListEverything)->Unit(benchmark::kMillisecond);

// The user-interface thread's share of recording a finished picture: its
// recipe checked against the scene and handed to the recorder.
void RecordOnWindowThread(benchmark::State& state) {
    ProgramState program;
    program.dialog.settings.dataNumber = "4711";
    Recipe recipe = RecipeOf(program.dialog.settings);
    recipe.window = {1920, 1080};
    const PictureSetup setup = SetUpPicture(recipe);
    program.renderSettings = setup.renderSettings;
    program.view = setup.view;
    program.scene = setup.scene;
    const Image picture = Picture({1920, 1080}, 8);
    // Each hand-over's write is waited for outside the timing, so that the
    // queue does not grow; they go to a library of their own.
    const std::filesystem::path other = std::filesystem::temp_directory_path() / "tessaro-library-bench-record";
    std::filesystem::remove_all(other);
    LibraryRecorder recorder({(other / "library.sqlite3").string(), Texts(), {}, {}, {}});
    program.pictureLog = &recorder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecordFinishedPicture(program, picture, {1920, 1080}, 1.0, 0));
        state.PauseTiming();
        recorder.Flush();
        state.ResumeTiming();
    }
    program.pictureLog = nullptr;
    if (recorder.Failed()) state.SkipWithError("the recorder failed");
}
// Each iteration also waits for its write: a fixed count keeps that short.
BENCHMARK(RecordOnWindowThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The recorder thread's share: the thumbnail made and the entry written
// into the library of 100,000.
void RecordOnRecorderThread(benchmark::State& state) {
    Library library(FilledLibrary(), Library::Access::Write);
    const Image picture = Picture({1920, 1080}, 8);
    std::vector<std::int64_t> ids;
    for (auto _ : state) {
        LibraryEntry entry = EntryOf(1);
        entry.thumbnail = ThumbnailPng(picture);
        ids.push_back(library.Record(entry));
    }
    // The library stays at its size for the next run.
    for (std::int64_t id : ids) library.Delete(id);
}
BENCHMARK(RecordOnRecorderThread)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
