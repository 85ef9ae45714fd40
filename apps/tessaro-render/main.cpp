// tessaro-render: traces one picture without a window and saves it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "band_render.h"
#include "options.h"
#include "progress.h"
#include "render/picture_file.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/data_number.h"
#include "scene/random_source.h"
#include "scene/scene_dump.h"

#ifndef TESSARO_VERSION
#error "TESSARO_VERSION must name the project version"
#endif

using namespace tessaro;

namespace {

constexpr const char* Program = "tessaro-render";

// A fresh data number from the clock, the way the new-number command picks
// one: 0 to 999998.
std::string NewDataNumber(RandomSource& random) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    random.ReseedFromClock(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    const float r = random.NextRandom(1);
    return TextOfNumber(std::floor(r * 999999.0));
}

// The one place that produces the picture; the options, the files and the
// progress display do not depend on how.
Image RenderImage(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches,
                  const WalkLayout& layout, int threads, const BandProgress& progress) {
    return RenderInBands(scene, view, switches, layout, threads, 50, progress);
}

void Say(const Options& options, const std::string& line) {
    if (!options.quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

int Run(Options& options) {
    Settings& settings = options.settings;
    RandomSource random;
    if (!options.dataGiven) {
        settings.dataNumber = NewDataNumber(random);
        Say(options, "data number: " + settings.dataNumber);
    }
    ReseedFromDataNumber(random, settings.dataNumber);
    const RenderSettings renderSettings = ReadRenderSettings(settings);
    const PixelSize client = ClientSize(options);
    const ViewBasis view = SetUpView(settings, static_cast<float>(client.width), renderSettings);
    Scene scene;
    BuildScene(settings, random, scene);

    std::optional<ProgressBar> bar;
    if (!options.quiet && ::isatty(STDERR_FILENO)) bar.emplace(stderr);
    BandProgress progress;
    if (bar) progress = [&bar](int done, int total) { bar->Update(done, total); };
    const Image image = RenderImage(scene, view, settings.switches,
                                    LayoutFor(client.width, client.height, renderSettings.qualityStep),
                                    options.threads, progress);

    // Files are written only once the picture is finished.
    const std::string outPath = OutputPath(options);
    SavePicture(image, outPath);
    Say(options, "wrote " + outPath);
    if (!options.dumpPath.empty()) {
        const std::string json = SceneDumpJson({settings, client.width, client.height, renderSettings, scene, view});
        SaveBytesAtomically(options.dumpPath, json);
        Say(options, "wrote " + options.dumpPath);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", Program, parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", Program, TESSARO_VERSION);
        return 0;
    }
    try {
        return Run(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", Program, e.what());
        return 1;
    }
}
