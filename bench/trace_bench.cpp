// Pixels per second of a whole picture at quality 1 (every pixel traced),
// on one thread and on all cores: with the plain tracer (DefaultScene,
// HeavyScene) and with the prepared scene, its preparation included
// (PreparedDefault, PreparedHeavy). ExactTests* count the exact ray-object
// tests per ray of the plain search and of the prepared scene's culled one,
// one pixel at a time and in rows (whose reflected rays share their
// culling, so a ray may be tested against an object its neighbours need).
//
//   trace_bench                       everything
//   trace_bench --benchmark_filter=Prepared
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "program/picture_setup.h"
#include "program/settings.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/random_source.h"
#include "scene/view.h"
#include "tracer/prepared_scene.h"

namespace tessaro {
namespace {

struct Job {
    Scene scene;
    ViewBasis view;
    ObjectSwitches switches;
    WalkLayout layout;
};

// What the start command prepares: reseed from the data number, copy the
// render settings, set up the view for the window width, build the scene.
Job Prepare(const Settings& settings, float dataNumber, int width, int height) {
    Job job;
    RandomSource random;
    random.NextRandom(-dataNumber);
    const RenderSettings renderSettings{1, ValueOfText(settings.Text(List::Size)),
                                        RoundToInt16(ValueOfText(settings.Text(List::Zoom)))};
    job.view = SetUpView(ViewParametersOf(RecipeOf(settings)), static_cast<float>(width), renderSettings);
    BuildScene(SceneParametersOf(RecipeOf(settings)), random, job.scene);
    job.switches = settings.switches;
    job.layout = LayoutFor(width, height, renderSettings.qualityStep);
    return job;
}

void RunPicture(benchmark::State& state, const Job& job) {
    const int threads = static_cast<int>(state.range(0)) < 1 ? DefaultThreadCount() : static_cast<int>(state.range(0));
    for (auto _ : state) {
        Image image = RenderPicture(job.scene, job.view, job.switches, job.layout, threads);
        benchmark::DoNotOptimize(image.Row(0));
    }
    const std::int64_t pixels = static_cast<std::int64_t>(job.layout.width) * job.layout.height;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

// Default settings (15 objects, mirror level 3), data number 4711, 640 x 360.
const Job& DefaultJob() {
    static const Job job = Prepare(Settings(), 4711, 640, 360);
    return job;
}

// 50 objects and mirror level 9, so most rays reflect four times; 1920 x 1080.
const Job& HeavyJob() {
    static const Job job = [] {
        Settings settings;
        settings.Choose(List::ObjectCount, "50");
        settings.Choose(List::Mirror, "9");
        return Prepare(settings, 4711, 1920, 1080);
    }();
    return job;
}

void DefaultScene(benchmark::State& state) { RunPicture(state, DefaultJob()); }
void HeavyScene(benchmark::State& state) { RunPicture(state, HeavyJob()); }

// Every pixel through a PreparedScene built for the picture, rows spread
// over the threads; RowLanes pixels of a row at a time (TraceRow, as the
// render job traces) or one at a time. Arguments: threads, rows. The lanes
// are the widest the processor has, or those TESSARO_LANES names.
void RunPrepared(benchmark::State& state, const Job& job) {
    const int threads = static_cast<int>(state.range(0)) < 1 ? DefaultThreadCount() : static_cast<int>(state.range(0));
    const bool rows = state.range(1) != 0;
    constexpr int Lanes = PreparedScene::RowLanes;
    const int width = job.layout.width, height = job.layout.height;
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + Lanes);
    const char* lanes = "";
    for (auto _ : state) {
        const PreparedScene prepared(job.scene, job.view, job.switches, width, height);
        lanes = TraceMethodName(prepared.Method());
        ForEachRow(height, threads, [&](int y) {
            Rgb* row = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            if (rows) {
                for (int x = 0; x < width; x += Lanes)
                    prepared.TraceRow(x, y, x + Lanes <= width ? (1u << Lanes) - 1 : (1u << (width - x)) - 1, 1,
                                      row + x);
            } else {
                for (int x = 0; x < width; ++x) row[x] = prepared.TracePixel(x, y);
            }
        });
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread, " : " threads, ") + lanes +
                   (rows ? ", rows" : ", one pixel at a time"));
}

// Building the prepared scene alone: what a picture waits for before its
// first pixel.
void PrepareHeavy(benchmark::State& state) {
    const Job& job = HeavyJob();
    for (auto _ : state) {
        const PreparedScene prepared(job.scene, job.view, job.switches, job.layout.width, job.layout.height);
        benchmark::DoNotOptimize(&prepared);
    }
}

void PreparedDefault(benchmark::State& state) { RunPrepared(state, DefaultJob()); }
void PreparedHeavy(benchmark::State& state) { RunPrepared(state, HeavyJob()); }

// Exact tests per ray and per pixel of one whole picture, by kind of ray, on one thread.
// Argument: 0 the plain search, 1 the prepared scene one pixel at a time,
// 2 the prepared scene in rows (TraceRow), in the lanes RunPrepared takes.
void RunExactTests(benchmark::State& state, const Job& job) {
    const int search = static_cast<int>(state.range(0));
    const TraceMethod method = search == 0 ? TraceMethod::Plain : TraceMethod::Fastest;
    const int width = job.layout.width;
    TraceCounts counts;
    const char* lanes = "";
    for (auto _ : state) {
        counts = {};
        const PreparedScene prepared(job.scene, job.view, job.switches, width, job.layout.height, method);
        constexpr int Lanes = PreparedScene::RowLanes;
        Rgb row[Lanes];
        lanes = TraceMethodName(prepared.Method());
        for (int y = 0; y < job.layout.height; ++y) {
            if (search == 2) {
                for (int x = 0; x < width; x += Lanes)
                    prepared.TraceRow(x, y, x + Lanes <= width ? (1u << Lanes) - 1 : (1u << (width - x)) - 1, 1, row,
                                      &counts);
            } else {
                for (int x = 0; x < width; ++x) prepared.TracePixel(x, y, counts);
            }
        }
    }
    auto perRay = [](std::int64_t tests, std::int64_t rays) {
        return rays == 0 ? 0.0 : static_cast<double>(tests) / static_cast<double>(rays);
    };
    state.counters["primary"] = perRay(counts.primaryTests, counts.primaryRays);
    state.counters["reflected"] = perRay(counts.reflectedTests, counts.reflectedRays);
    state.counters["shadow"] = perRay(counts.shadowTests, counts.shadowRays);
    state.counters["all"] = perRay(counts.Tests(), counts.Rays());
    // Per pixel, by kind of ray: how many rays of each kind a pixel takes
    // and how many tests they make in all.
    const auto pixels = static_cast<std::int64_t>(width) * job.layout.height;
    state.counters["reflectedRays/px"] = perRay(counts.reflectedRays, pixels);
    state.counters["shadowRays/px"] = perRay(counts.shadowRays, pixels);
    state.counters["primaryTests/px"] = perRay(counts.primaryTests, pixels);
    state.counters["reflectedTests/px"] = perRay(counts.reflectedTests, pixels);
    state.counters["shadowTests/px"] = perRay(counts.shadowTests, pixels);
    state.counters["Mtests"] = static_cast<double>(counts.Tests()) / 1e6;
    state.SetLabel(search == 0 ? std::string("plain search")
                   : search == 1 ? std::string("prepared scene, one pixel at a time")
                                 : std::string("prepared scene in rows, ") + lanes);
}

void ExactTestsDefault(benchmark::State& state) { RunExactTests(state, DefaultJob()); }
void ExactTestsHeavy(benchmark::State& state) { RunExactTests(state, HeavyJob()); }

// Argument: threads, 0 = DefaultThreadCount().
BENCHMARK(DefaultScene)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(HeavyScene)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(PreparedDefault)->ArgNames({"threads", "rows"})->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(PreparedHeavy)->ArgNames({"threads", "rows"})->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PrepareHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactTestsDefault)->ArgName("search")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExactTestsHeavy)->ArgName("search")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
