// Pixels per second of a whole picture at quality 1 (every pixel traced),
// on one thread and on all cores.
//
//   trace_bench                       both scenes, 1 thread and all cores
//   trace_bench --benchmark_filter=Default
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "dialog/settings.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/random_source.h"
#include "scene/view.h"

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
    job.view = SetUpView(settings, static_cast<float>(width), renderSettings);
    BuildScene(settings, random, job.scene);
    job.switches = settings.switches;
    job.layout = LayoutFor(width, height, renderSettings.qualityStep);
    return job;
}

void RunPicture(benchmark::State& state, const Job& job) {
    const int threads = static_cast<int>(state.range(0)) < 1 ? DefaultThreadCount() : static_cast<int>(state.range(0));
    for (auto _ : state) {
        Image image = RenderPicture(job.scene, job.view, job.switches, job.layout, threads);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    const std::int64_t pixels = static_cast<std::int64_t>(job.layout.width) * job.layout.height;
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

// Default settings (15 objects, mirror level 3), data number 4711, 640 x 360.
void DefaultScene(benchmark::State& state) {
    static const Job job = Prepare(Settings(), 4711, 640, 360);
    RunPicture(state, job);
}

// 50 objects and mirror level 9, so most rays reflect four times; 1920 x 1080.
void HeavyScene(benchmark::State& state) {
    static const Job job = [] {
        Settings settings;
        settings.lists[List::ObjectCount].SelectText("50");
        settings.lists[List::Mirror].SelectText("9");
        return Prepare(settings, 4711, 1920, 1080);
    }();
    RunPicture(state, job);
}

// Argument: threads, 0 = one per core.
BENCHMARK(DefaultScene)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(HeavyScene)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
