// The cost of the render job around the tracer: the same 640 x 360 picture
// at quality 1, traced bare on one thread and drawn by the whole job (pixel
// walk, yields, captions, in-memory window). The ratio of the two times is
// what the job adds.
//
//   job_bench
#include <chrono>

#include <benchmark/benchmark.h>

#include "dialog/program.h"
#include "render/memory_platform.h"
#include "render/picture.h"
#include "scene/data_number.h"
#include "scene/build_scene.h"

namespace tessaro {
namespace {

constexpr PixelSize Size{640, 360};

// Stands in for a window system's event dispatch: about 50 microseconds of
// work each time the job lets events through.
class BusyEvents : public EventPump {
public:
    void ProcessEvents() override {
        ++dispatches;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    int dispatches = 0;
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

Settings FineSettings(int qualityIndex = 0) {
    Settings settings;
    settings.lists[List::Quality].Select(qualityIndex);
    settings.dataNumber = "4711";
    return settings;
}

void BareTrace(benchmark::State& state) {
    const Settings settings = FineSettings();
    RandomSource random;
    ReseedFromDataNumber(random, settings.dataNumber);
    Scene scene;
    BuildScene(settings, random, scene);
    const ViewBasis view = SetUpView(settings, Size.width, RenderSettings{1, 95, 0});
    for (auto _ : state) {
        Image image = RenderPicture(scene, view, settings.switches, LayoutFor(Size.width, Size.height, 1), 1);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * Size.width * Size.height);
}

void WholeJob(benchmark::State& state) {
    const int qualityIndex = static_cast<int>(state.range(0));
    MemoryRenderWindow window;
    window.FixSize(Size);
    MemoryClipboard clipboard;
    NoFiles files;
    FixedClock clock;
    BusyEvents events;
    NullDialog dialog;
    NullReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};
    Program program(platform, ProgramOptions{});
    program.State().dialog.settings = FineSettings(qualityIndex);
    for (auto _ : state) {
        program.Dialog().Command1_Click(Command::Start);
        program.Job().Form_Activate();
        benchmark::DoNotOptimize(window.Screen().Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * Size.width * Size.height);
    state.counters["dispatches"] =
        benchmark::Counter(events.dispatches, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BareTrace)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Quality 1 (every pixel traced), and quality 32 (one pixel in 1024), which
// shows the job's fixed cost per picture.
BENCHMARK(WholeJob)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(0)->Arg(5);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
