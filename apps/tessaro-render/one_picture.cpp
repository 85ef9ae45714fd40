// One picture, or a series, drawn through the render job and saved.
#include "one_picture.h"

#include <unistd.h>

#include <new>
#include <vector>

#include "headless_program.h"
#include "memory_check.h"
#include "program/picture_log.h"
#include "program/recipe_file.h"
#include "render/bmp_while_drawing.h"
#include "run_failures.h"
#include "series_list.h"
#include "version.h"

namespace tessaro {

namespace {

void DrawAndSave(Options& options, RowAheadTracer& tracer, Console& console, const StandardStreams& streams) {
    SettleDataNumber(options, console);
    Outputs outputs;
    const std::string outPath = OpenOutputs(options, streams, outputs);
    const Recipe& recipe = options.recipe;
    HeadlessProgram program(recipe, options.screen, options.seriesDir, &tracer);
    ProgramState& state = program.State();
    RecordingFiles& files = program.Files();
    MemoryRenderWindow& window = program.Window();

    // The recipe of a picture drawn from `seed`, or from the data number.
    auto drawnFrom = [&recipe](std::optional<std::uint64_t> seed) {
        Recipe drawn = recipe;
        drawn.seed = seed;
        return drawn;
    };
    // series.tsv keeps each picture of the series as soon as it is saved,
    // with every option that draws it again: the record of its seed even
    // when the run fails later.
    auto keep = [&](const std::string& path, std::optional<std::uint64_t> seed) {
        outputs.seriesList->Add(SeriesRecordLine(path, drawnFrom(seed)));
    };
    // The progress counts the pictures of a series: the next begins once
    // one is saved.
    const bool series = !options.seriesDir.empty();
    if (series) console.BeginPicture(0, SeriesPictures);
    files.onSaved = [&](std::size_t i) {
        keep(files.saved[i], i == 0 ? recipe.seed : std::optional<std::uint64_t>(files.seeds[i]));
        console.BeginPicture(static_cast<std::int64_t>(i) + 1, SeriesPictures);
    };

    program.Start();
    // A BMP file goes to its place band by band as the walk paints the
    // rows; only a new file can be written so (not standard output, a
    // pipe or a device), and only the last picture of a series is the
    // output.
    std::optional<BmpWhileDrawing> streamed;
    struct StopHearing {
        Console& console;
        ~StopHearing() { console.rowsPainted = nullptr; }
    } stopHearing{console};
    if (outputs.picture && options.format == PictureFormat::Bmp && outputs.picture->WritesInPlace() && !series) {
        console.rowsPainted = [&](int done, int) {
            const Image& screen = window.Screen();
            if (!streamed) streamed.emplace(*outputs.picture, screen.Width(), screen.Height());
            const int step = LayoutFor(screen.Width(), screen.Height(), state.renderSettings.qualityStep).step;
            streamed->RowsDone(screen, done * step);
        };
    }
    program.Get().Job().Form_Activate();

    if (state.job.outOfMemory || files.outOfMemory) throw std::bad_alloc();
    if (state.job.phase != JobPhase::Finished) throw Failure("the picture could not be drawn");
    if (state.job.seriesSaveFailed) throw Failure("the series could not be saved: " + files.lastFailure);

    // The last picture of a series is drawn from the clock's last seed.
    const Recipe drawn = drawnFrom(files.saved.empty() ? recipe.seed : state.random.LastClockSeed());
    // Files are written only once the picture is finished.
    if (streamed) streamed->Finish(window.Screen());
    else SavePicture(outputs, EncodePicture(window.Screen(), options.format, PictureTextsOf(drawn)));
    console.Say("wrote " + PictureDestination(outputs, outPath));
    if (outputs.dump) {
        outputs.dump->Save(RecipeDumpJson(drawn, state.renderSettings, state.scene, state.view));
        console.Say("wrote " + WithDataNumber(options.dumpPath, options));
    }
    if (outputs.report) {
        outputs.report->Save(state.report);
        console.Say("wrote " + WithDataNumber(options.reportPath, options));
    }
    if (series) {
        const std::string last = PictureDestination(outputs, outPath);
        const std::string list = SeriesListing(recipe, files, last, drawn.seed);
        keep(last, drawn.seed);
        // The only record of the seeds but series.tsv: a failure to write it
        // fails the run.
        if (outputs.picture) WriteToDescriptor(STDOUT_FILENO, list, "standard output");
        else std::fputs(list.c_str(), stderr);
    }
}

}  // namespace

void MakePicture(Options& options, RowAheadTracer& tracer, Console& console, const StandardStreams& streams) {
    try {
        DrawAndSave(options, tracer, console, streams);
    } catch (const std::bad_alloc&) {
        throw NotEnoughMemory(OutOfMemoryMessage(options.recipe.window));
    }
}

void RefuseWhatDoesNotFit(const Options& options) {
    // A name whose extension comes with the data number may be a PNG, the
    // larger need.
    const PictureFormat format = ExtensionIsFixed(options.outPath) ? options.format : PictureFormat::Png;
    const std::string refusal =
        MemoryRefusal(options.recipe.window, format, !options.seriesDir.empty(), MemoryRoomNow());
    if (!refusal.empty()) throw NotEnoughMemory(refusal);
}

RowAheadTracer TracerFor(const Options& options, Console& console) {
    return RowAheadTracer(
        options.threads, [&console](int done, int total) { console.Progress(done, total); }, options.recipe.samples);
}

void SayThreads(const RowAheadTracer& tracer, Console& console) {
    if (const std::optional<std::string> line = ShortOfThreadsLine(tracer)) console.Say(*line);
}

int RunOne(Options& options, const StandardStreams& streams) {
    Console console(options.quiet, options.progress);
    RowAheadTracer tracer = TracerFor(options, console);
    SayThreads(tracer, console);
    RefuseWhatDoesNotFit(options);
    try {
        MakePicture(options, tracer, console, streams);
    } catch (...) {
        console.EndProgress();
        throw;
    }
    return 0;
}

}  // namespace tessaro
