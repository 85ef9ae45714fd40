// The picture library at 100,000 entries: opening its window (what the
// grid's model reads: a connection, the count and the first page; decoding
// the thumbnails is the window's own), scrolling a page further, and recording
// one 1920 x 1080 picture, both the part on the user-interface thread and
// the part on the recorder's thread. The library is filled once, in
// $TMPDIR/tessaro-library-bench, and kept for later runs.
//
//   library_bench
#include <filesystem>

#include <benchmark/benchmark.h>

#include "program/library_recorder.h"
#include "program/program_state.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"

namespace tessaro {
namespace {

constexpr int Entries = 100'000;

// A picture of data number 4711 with the default lists, at `size`.
Image Picture(PixelSize size, int quality) {
    const Settings settings;
    RandomSource random;
    ReseedFromDataNumber(random, "4711");
    const RenderSettings renderSettings = ReadRenderSettings(settings);
    const ViewBasis view = SetUpView(ReadViewParameters(settings), static_cast<float>(size.width), renderSettings);
    Scene scene;
    BuildScene(ReadSceneParameters(settings), random, scene);
    return RenderPicture(scene, view, settings.switches, LayoutFor(size.width, size.height, quality), 0);
}

LibraryEntry Recipe(int i) {
    LibraryEntry entry;
    const Settings settings;
    entry.dataNumber = std::to_string(i);
    for (int list = 0; list < ListCount; ++list) entry.lists[static_cast<std::size_t>(list)] = settings.Text(list);
    entry.window = {1920, 1080};
    entry.favourite = i % 10 == 0;
    return entry;
}

// The library with its 100,000 entries, each with the thumbnail of a real picture.
const std::string& FilledLibrary() {
    static const std::string path = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaro-library-bench";
        const std::string file = (folder / "library.sqlite3").string();
        Library library(file);
        const std::int64_t have = library.Count({});
        if (have < Entries) {
            LibraryEntry entry = Recipe(0);
            entry.thumbnail = ThumbnailPng(Picture({1920, 1080}, 4));
            for (std::int64_t i = have; i < Entries; ++i) {
                entry.dataNumber = std::to_string(i);
                entry.favourite = i % 10 == 0;
                library.Record(entry);
            }
        }
        return file;
    }();
    return path;
}

// The grid's page, as LibraryModel::PageSize.
constexpr int PageSize = 60;

// What the window reads when it opens: a connection, the count and the
// first page.
void OpenWindow(benchmark::State& state) {
    const std::string& path = FilledLibrary();
    for (auto _ : state) {
        Library library(path);
        benchmark::DoNotOptimize(library.Count({}));
        const std::vector<LibraryEntry> page = library.List({}, PageSize, 0);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond);

// One more page as the grid scrolls, deep in the list: after the entry it
// ended with (what the grid does), and by an offset (what it does not).
void ScrollOnePage(benchmark::State& state) {
    Library library(FilledLibrary());
    const std::int64_t deep = library.List({}, 1, 90'000).at(0).id;
    for (auto _ : state) {
        const std::vector<LibraryEntry> page = library.ListBefore({}, deep, PageSize);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(ScrollOnePage)->Unit(benchmark::kMillisecond);

void ScrollOnePageByOffset(benchmark::State& state) {
    Library library(FilledLibrary());
    for (auto _ : state) {
        const std::vector<LibraryEntry> page = library.List({}, PageSize, 90'000);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(ScrollOnePageByOffset)->Unit(benchmark::kMillisecond);

// Finding a data number that no entry has: every entry is looked at.
void SearchMissing(benchmark::State& state) {
    Library library(FilledLibrary());
    for (auto _ : state) benchmark::DoNotOptimize(library.Count({false, "x"}));
}
BENCHMARK(SearchMissing)->Unit(benchmark::kMillisecond);

// The user-interface thread's share of recording a finished picture: its
// recipe checked against the scene and handed to the recorder.
void RecordOnWindowThread(benchmark::State& state) {
    ProgramState program;
    program.renderSettings = ReadRenderSettings(program.dialog.settings);
    program.view = SetUpView(ReadViewParameters(program.dialog.settings), 1920.0f, program.renderSettings);
    ReseedFromDataNumber(program.random, "4711");
    program.dialog.settings.dataNumber = "4711";
    BuildScene(ReadSceneParameters(program.dialog.settings), program.random, program.scene);
    const Image picture = Picture({1920, 1080}, 8);
    // Each hand-over's write is waited for outside the timing, so that the
    // queue does not grow; they go to a library of their own.
    const std::filesystem::path other = std::filesystem::temp_directory_path() / "tessaro-library-bench-record";
    std::filesystem::remove_all(other);
    LibraryRecorder recorder({(other / "library.sqlite3").string(), {}, {}, {}});
    program.pictureLog = &recorder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecordFinishedPicture(program, picture, {1920, 1080}, 1.0));
        state.PauseTiming();
        recorder.Flush();
        state.ResumeTiming();
    }
    program.pictureLog = nullptr;
}
// Each iteration also waits for its write: a fixed count keeps that short.
BENCHMARK(RecordOnWindowThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The recorder thread's share: the thumbnail made and the entry written
// into the library of 100,000.
void RecordOnRecorderThread(benchmark::State& state) {
    Library library(FilledLibrary());
    const Image picture = Picture({1920, 1080}, 8);
    std::vector<std::int64_t> ids;
    for (auto _ : state) {
        LibraryEntry entry = Recipe(1);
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
