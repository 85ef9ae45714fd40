// tessaro-render: draws a picture without a window and saves it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/program.h"
#include "interrupt.h"
#include "memory_check.h"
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
    if (!options.quiet) std::fprintf(stderr, "%s\n", PrintableText(line).c_str());
}

// The disk, remembering why the last save failed: the render job knows only
// that the series stopped.
class RecordingFiles : public PictureFiles {
public:
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override {
        try {
            return disk_.SaveNewBmp(picture, names);
        } catch (const std::exception& e) {
            lastFailure = e.what();
            throw;
        }
    }
    std::string lastFailure;

private:
    DiskPictureFiles disk_;
};

// A failure of the command line found only once the data number is known.
struct UsageFailure : Failure {
    using Failure::Failure;
};

// Every output is checked before tracing: a picture must not be drawn only
// to find that it cannot be saved.
void CheckOutputs(const Options& options, const std::string& outPath) {
    if (outPath == "-") {
        if (::isatty(STDOUT_FILENO))
            throw UsageFailure("--out -: standard output is a terminal; redirect it to a file or a pipe");
    } else {
        CheckSavable(outPath);
    }
    if (!options.dumpPath.empty()) CheckSavable(options.dumpPath);
    if (!options.reportPath.empty()) CheckSavable(options.reportPath);
    if (!options.seriesDir.empty()) CheckFolderSavable(options.seriesDir);
}

void Save(const std::string& path, std::string_view bytes) {
    if (path == "-") WriteToDescriptor(STDOUT_FILENO, bytes, "standard output");
    else SaveFile(path, bytes);
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Draws through the same program and render job as the desktop window, on
// an in-memory window; the rows are traced ahead on several threads.
int Run(Options& options) {
    MemoryRenderWindow window;
    if (options.window) window.FixSize(*options.window);
    MemoryClipboard clipboard;
    RecordingFiles files;
    SystemClock clock;
    NoEvents events;
    HeadlessDialog dialog(options.screen);
    HeadlessReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};

    std::optional<ProgressBar> bar;
    if (!options.quiet && ::isatty(STDERR_FILENO)) bar.emplace(stderr);
    RowAheadTracer tracer(options.threads, [&bar](int done, int total) {
        if (!bar) return;
        bar->Update(done, total);
        SetProgressLineOpen(done < total);
    });
    ProgramOptions programOptions;
    programOptions.userDesktop = options.seriesDir;
    programOptions.tracer = &tracer;
    Program program(platform, programOptions);
    ProgramState& state = program.State();
    state.dialog.settings = options.settings;
    state.dialog.settings.series = !options.seriesDir.empty();

    if (!options.dataGiven) {
        // A new number, as the new-number command picks one.
        program.Dialog().Command1_Click(Command::NewNumber);
        options.settings.dataNumber = state.dialog.settings.dataNumber;
        Say(options, "data number: " + options.settings.dataNumber);
    }
    const std::string outPath = OutputPath(options);
    CheckOutputs(options, outPath);

    program.Dialog().Command1_Click(Command::Start);
    program.Job().Form_Activate();

    const std::string& caption = state.dialog.caption;
    if (caption.find(FinishedMark) != 0) throw Failure("the picture could not be drawn");
    if (caption.find(SaveFailedCaption) != std::string::npos)
        throw Failure("the series could not be saved: " + files.lastFailure);

    // Files are written only once the picture is finished.
    const PixelSize size{RoundToInt16(window.ClientWidth()), RoundToInt16(window.ClientHeight())};
    std::optional<std::uint64_t> seed;
    if (!options.seriesDir.empty()) seed = state.random.LastClockSeed();
    Save(outPath, AsText(EncodePicture(window.Screen(), options.format,
                                       PictureTexts(options, TESSARO_VERSION, size, seed))));
    Say(options, "wrote " + (outPath == "-" ? std::string("standard output") : outPath));
    if (!options.dumpPath.empty()) {
        const std::string json = SceneDumpJson(
            {state.dialog.settings, size.width, size.height, state.renderSettings, state.scene, state.view});
        SaveFile(options.dumpPath, json);
        Say(options, "wrote " + options.dumpPath);
    }
    if (!options.reportPath.empty()) {
        SaveFile(options.reportPath, state.report);
        Say(options, "wrote " + options.reportPath);
    }
    return 0;
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, PrintableText(message).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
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
    // Refused before any of the picture's buffers exists.
    if (const std::string refusal = MemoryRefusal(ClientSize(parsed.options), AvailableMemory()); !refusal.empty()) {
        PrintError(refusal);
        return 2;
    }
    InstallInterruptHandlers();
    try {
        return Run(parsed.options);
    } catch (const UsageFailure& e) {
        PrintError(e.what());
        return 2;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
}
