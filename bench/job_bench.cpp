// The cost of the render job around the tracer, and the time per picture
// through the job. Each picture is traced bare (a prepared scene asked for
// every pixel, on the same number of threads) and drawn by the whole job
// (pixel walk, yields, captions, row-ahead tracer, in-memory window); the
// ratio of the two times is what the job adds.
//
//   default: data number 4711, default lists, 640 x 360, quality 1
//   light:   the same with 2 objects and mirror level 0, 1920 x 1080
//   heavy:   data number 4711, 50 objects, mirror level 9, size code 100,
//            1920 x 1080, quality 1 (also at quality 32: the job's fixed
//            cost; and each pixel sampled 4 x 4, as --samples 4 draws it)
//
// The bare trace takes four pixels of a row at a time, as the job does.
// trace_bench counts the exact tests per ray.
//
//   job_bench
//   job_bench --benchmark_filter=Default
#include <algorithm>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "program/picture_setup.h"
#include "program/memory_platform.h"
#include "program/program.h"
#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/data_number.h"
#include "tracer/prepared_scene.h"

namespace tessaro {
namespace {

// Stands in for a window system's event dispatch: about 50 microseconds of
// work each time the job lets events through. Keeps the longest time
// between two dispatches, which bounds how long a key press waits.
class BusyEvents : public EventPump {
public:
    void ProcessEvents() override {
        const auto now = std::chrono::steady_clock::now();
        if (dispatches++ > 0) longestGap = std::max(longestGap, now - last);
        const auto until = now + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
        last = std::chrono::steady_clock::now();
    }
    int dispatches = 0;
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::duration longestGap{};
};

class NullDialog : public DialogWindow {
public:
    void StateChanged() override {}
    void RestoreAndFocus() override {}
    PixelSize ScreenSize() const override { return {1920, 1080}; }
};

class NullReport : public ReportWindow {
public:
    void SetText(const std::string&) override {}
    void Show() override {}
};

class FixedClock : public Clock {
public:
    DayFraction TimeOfDay() override { return 0.5; }
    double MonotonicSeconds() override { return 0; }
    std::uint64_t TimerReading() override { return 1; }
};

class NoFiles : public PictureFiles {
public:
    std::string SaveNewBmp(const Image&, const std::function<std::string(int n)>& names) override { return names(1); }
};

struct Picture {
    Settings settings;
    PixelSize size;
};

Picture DefaultPicture(int qualityIndex = 0) {
    Picture picture{Settings(), {640, 360}};
    picture.settings.lists[List::Quality].Select(qualityIndex);
    picture.settings.dataNumber = "4711";
    return picture;
}

Picture HeavyPicture() {
    Picture picture = DefaultPicture();
    picture.settings.Choose(List::ObjectCount, "50");
    picture.settings.Choose(List::Mirror, "9");
    picture.settings.Choose(List::Size, "100");
    picture.size = {1920, 1080};
    return picture;
}

// The cheapest pixels: two objects, no mirrors. The job's own cost shows
// most here, as it will with a faster tracer.
Picture LightPicture() {
    Picture picture = DefaultPicture();
    picture.settings.Choose(List::ObjectCount, "2");
    picture.settings.Choose(List::Mirror, "0");
    picture.size = {1920, 1080};
    return picture;
}

void SetLabel(benchmark::State& state, int threads) {
    state.SetLabel(std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

// Every pixel of the picture from a prepared scene, built once per picture
// as the job builds it.
void BareTrace(benchmark::State& state, const Picture& picture, int threads) {
    const Settings& settings = picture.settings;
    RandomSource random;
    ReseedFromDataNumber(random, settings.dataNumber);
    Scene scene;
    BuildScene(SceneParametersOf(RecipeOf(settings)), random, scene);
    const int width = picture.size.width;
    const int height = picture.size.height;
    const ViewBasis view = SetUpView(ViewParametersOf(RecipeOf(settings)), static_cast<float>(width), RenderSettingsOf(RecipeOf(settings)));
    for (auto _ : state) {
        const PreparedScene prepared(scene, view, settings.switches, width, height);
        Image image(width, height);
        ForEachRow(height, threads, [&](int y) {
            constexpr int Lanes = PreparedScene::RowLanes;
            for (int x = 0; x < width; x += Lanes) {
                const int count = std::min(Lanes, width - x);
                Rgb colours[Lanes];
                prepared.TraceRow(x, y, (1u << count) - 1, 1, colours);
                for (int i = 0; i < count; ++i) image.Set(x + i, y, PackRgb(colours[i]));
            }
        });
        benchmark::DoNotOptimize(image.Row(0));
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    SetLabel(state, threads);
}

// The start command and the whole job, as tessaro-render runs them, each
// traced pixel sampled samples x samples times.
void SampledJob(benchmark::State& state, const Picture& picture, int threads, int samples) {
    MemoryRenderWindow window;
    window.FixSize(picture.size);
    MemoryClipboard clipboard;
    NoFiles files;
    FixedClock clock;
    BusyEvents events;
    NullDialog dialog;
    NullReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};
    RowAheadTracer tracer(threads, {}, samples);
    ProgramOptions options;
    options.tracer = &tracer;
    Program program(platform, options);
    program.State().dialog.settings = picture.settings;
    for (auto _ : state) {
        program.Dialog().Start();
        program.Job().Form_Activate();
        benchmark::DoNotOptimize(window.Screen().Row(0));
    }
    state.SetItemsProcessed(state.iterations() * picture.size.width * picture.size.height);
    state.counters["dispatches"] = benchmark::Counter(events.dispatches, benchmark::Counter::kAvgIterations);
    state.counters["longest_gap_ms"] = std::chrono::duration<double, std::milli>(events.longestGap).count();
    SetLabel(state, threads);
}

void WholeJob(benchmark::State& state, const Picture& picture, int threads) { SampledJob(state, picture, threads, 1); }

void RegisterAll() {
    struct Run {
        const char* name;
        Picture picture;
        int threads;
        int iterations;  // 0: as many as two seconds take
    };
    const Run runs[] = {
        {"Default/threads:1", DefaultPicture(), 1, 0},
        {"Default/threads:2", DefaultPicture(), 2, 0},
        {"Light/threads:1", LightPicture(), 1, 0},
        {"Light/threads:2", LightPicture(), 2, 0},
        {"Heavy/threads:1", HeavyPicture(), 1, 3},
        {"Heavy/threads:2", HeavyPicture(), 2, 3},
    };
    for (const Run& run : runs) {
        for (auto [kind, function] : {std::pair{"BareTrace/", &BareTrace}, std::pair{"WholeJob/", &WholeJob}}) {
            auto* benchmark = benchmark::RegisterBenchmark((std::string(kind) + run.name).c_str(), function,
                                                           run.picture, run.threads);
            benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
            if (run.iterations > 0) benchmark->Iterations(run.iterations);
            else benchmark->MinTime(2.0);
        }
    }
    // Quality 32 traces one pixel in 1024: what is left is the job's fixed
    // cost per picture.
    Picture coarse = HeavyPicture();
    coarse.settings.lists[List::Quality].Select(5);
    for (int threads : {1, 2})
        benchmark::RegisterBenchmark(("WholeJob/HeavyQuality32/threads:" + std::to_string(threads)).c_str(),
                                     &WholeJob, coarse, threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    // Sixteen traces per pixel.
    for (int threads : {1, 2})
        benchmark::RegisterBenchmark(("WholeJob/HeavySamples4/threads:" + std::to_string(threads)).c_str(),
                                     &SampledJob, HeavyPicture(), threads, 4)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tessaro::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
