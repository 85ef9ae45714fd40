// tessaro-render: draws a picture without a window and saves it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "dialog/program.h"
#include "options.h"
#include "progress.h"
#include "render/file_save.h"
#include "render/memory_platform.h"
#include "render/picture_file.h"
#include "render/system_platform.h"
#include "scene/conversions.h"
#include "scene/scene_dump.h"

#ifndef TESSARO_VERSION
#error "TESSARO_VERSION must name the project version"
#endif

using namespace tessaro;

namespace {

constexpr const char* ProgramName = "tessaro-render";

// The parameter window without a screen: the caption is all it shows.
class HeadlessDialog : public DialogWindow {
public:
    explicit HeadlessDialog(PixelSize screen) : screen_(screen) {}
    void StateChanged() override {}
    void RestoreAndFocus() override {}
    PixelSize ScreenSize() const override { return screen_; }

private:
    PixelSize screen_;
};

class HeadlessReport : public ReportWindow {
public:
    void SetText(const std::string&) override {}
    void Show() override {}
};

void Say(const Options& options, const std::string& line) {
    if (!options.quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

// Draws through the same program and render job as the desktop window, on
// an in-memory window; each block row is traced ahead on several threads.
int Run(Options& options) {
    MemoryRenderWindow window;
    if (options.window) window.FixSize(*options.window);
    MemoryClipboard clipboard;
    DiskPictureFiles files;
    SystemClock clock;
    NoEvents events;
    HeadlessDialog dialog(options.screen);
    HeadlessReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};

    std::optional<ProgressBar> bar;
    if (!options.quiet && ::isatty(STDERR_FILENO)) bar.emplace(stderr);
    RowAheadTracer tracer(options.threads, [&bar](int done, int total) {
        if (bar) bar->Update(done, total);
    });
    Program program(platform, ProgramOptions{"", options.seriesDir, std::chrono::milliseconds(5), &tracer});
    ProgramState& state = program.State();
    state.dialog.settings = options.settings;
    state.dialog.settings.series = !options.seriesDir.empty();

    if (!options.dataGiven) {
        // A new number, as the new-number command picks one.
        program.Dialog().Command1_Click(Command::NewNumber);
        Say(options, "data number: " + state.dialog.settings.dataNumber);
    }
    program.Dialog().Command1_Click(Command::Start);
    program.Job().Form_Activate();

    const std::string& caption = state.dialog.caption;
    if (caption.find(FinishedMark) != 0) throw Failure("the picture could not be drawn");
    if (caption.find(SaveFailedCaption) != std::string::npos)
        throw Failure("the series could not be saved in " + options.seriesDir);

    // Files are written only once the picture is finished.
    const std::string outPath = OutputPath(options);
    const bool png = outPath.size() >= 4 && (outPath.ends_with(".png") || outPath.ends_with(".PNG"));
    const std::vector<std::uint8_t> bytes =
        EncodePicture(window.Screen(), png ? PictureFormat::Png : PictureFormat::Bmp);
    SaveFile(outPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Say(options, "wrote " + outPath);
    if (!options.dumpPath.empty()) {
        const std::string json =
            SceneDumpJson({state.dialog.settings, RoundToInt16(window.ClientWidth()),
                           RoundToInt16(window.ClientHeight()), state.renderSettings, state.scene, state.view});
        SaveFile(options.dumpPath, json);
        Say(options, "wrote " + options.dumpPath);
    }
    if (!options.reportPath.empty()) {
        SaveFile(options.reportPath, state.report);
        Say(options, "wrote " + options.reportPath);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", ProgramName, TESSARO_VERSION);
        return 0;
    }
    try {
        return Run(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ProgramName, e.what());
        return 1;
    }
}
