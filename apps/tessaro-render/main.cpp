// tessaro-render: draws a picture without a window and saves it; or a batch
// of pictures, one for each data number of a range.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "from_file.h"
#include "interrupt.h"
#include "memory_check.h"
#include "options.h"
#include "program/library.h"
#include "program/memory_platform.h"
#include "program/pixel_story_text.h"
#include "program/program.h"
#include "program/system_platform.h"
#include "progress.h"
#include "render/bmp_while_drawing.h"
#include "render/component_picture.h"
#include "render/file_save.h"
#include "render/picture_file.h"
#include "scene/build_scene.h"
#include "scene/conversions.h"
#include "scene/scene_dump.h"
#include "tracer/explain.h"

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

// Standard error: messages, errors and the progress bar, which a message
// blanks before it is printed. The bar covers a whole batch: picture k of n
// fills the k-th n-th of it.
class Console {
public:
    explicit Console(bool quiet) : quiet_(quiet) {
        if (!quiet && ::isatty(STDERR_FILENO)) bar_.emplace(stderr);
    }

    void Say(const std::string& line) {
        if (quiet_) return;
        if (bar_) bar_->Clear();
        std::fprintf(stderr, "%s\n", PrintableText(line).c_str());
    }
    void Error(const std::string& message) {
        if (bar_) bar_->Clear();
        std::fprintf(stderr, "%s: %s\n", ProgramName, PrintableText(message).c_str());
    }

    void BeginPicture(std::int64_t k, std::int64_t n) {
        picture_ = k;
        pictures_ = n;
    }
    // Rows done of the current picture.
    void Progress(int done, int total) {
        if (rowsPainted) rowsPainted(done, total);
        if (!bar_) return;
        const BarCount count = BatchBarCount(picture_, pictures_, done, total);
        // A long batch counted in millionths moves the bar only now and then.
        if (count == lastShown_) return;
        lastShown_ = count;
        bar_->Update(count.done, count.total);
        SetProgressLineOpen(bar_->Open());
    }
    void EndProgress() {
        if (bar_) bar_->Clear();
        SetProgressLineOpen(false);
    }

    // While set, told of each block row as the progress is: the file
    // written while the picture is drawn.
    std::function<void(int done, int total)> rowsPainted;

private:
    bool quiet_;
    std::optional<ProgressBar> bar_;
    std::int64_t picture_ = 0;
    std::int64_t pictures_ = 1;
    BarCount lastShown_{-1, -1};
};

// The disk, remembering why the last save failed (the render job knows only
// that the series stopped), and the files the series saved with the seed
// each picture was drawn from.
class RecordingFiles : public PictureFiles {
public:
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override {
        try {
            saved.push_back(disk_.SaveNewBmp(picture, names));
            seeds.push_back(random ? random->LastClockSeed() : 0);
            if (onSaved) onSaved(saved.size() - 1);
            return saved.back();
        } catch (const std::bad_alloc& e) {
            outOfMemory = true;
            lastFailure = e.what();
            throw;
        } catch (const std::exception& e) {
            lastFailure = e.what();
            throw;
        }
    }
    const RandomSource* random = nullptr;
    // Told the index of each file as soon as it is saved.
    std::function<void(std::size_t)> onSaved;
    std::string lastFailure;
    bool outOfMemory = false;  // the last save failed for want of memory
    std::vector<std::string> saved;
    // The clock seed when each file was saved; the first file's picture was
    // drawn from the data number or --seed instead.
    std::vector<std::uint64_t> seeds;

private:
    DiskPictureFiles disk_;
};

// A failure of the command line found only once the data number is known.
struct UsageFailure : Failure {
    using Failure::Failure;
};

// Too little memory for the picture. Every picture of a batch is as large,
// so like a bad command line it ends the run with status 2.
struct NotEnoughMemory : UsageFailure {
    using UsageFailure::UsageFailure;
};

// The files a picture goes to, each opened or made before tracing; no
// picture file when it goes to standard output.
struct Outputs {
    std::optional<OutputFile> picture;
    std::optional<OutputFile> dump;
    std::optional<OutputFile> report;
    std::optional<AppendFile> seriesList;  // series.tsv in the series' folder
};

// An output as the user named it, for messages, and where it leads.
struct NamedOutput {
    std::string option;
    std::string path;
    std::optional<FileIdentity> identity;
};

// "Tessaro<hhnnss>.BMP", or "Tessaro<hhnnss>_N.BMP": a name a picture of a
// series may take.
bool IsSeriesName(std::string_view name) {
    constexpr std::string_view stem = "Tessaro", extension = ".BMP";
    auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!name.starts_with(stem) || !name.ends_with(extension)) return false;
    name = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (name.size() < 6 || !digits(name.substr(0, 6))) return false;
    return name.size() == 6 || (name[6] == '_' && digits(name.substr(7)));
}

// Whether standard output was closed when the program started; its
// descriptor then leads to /dev/null (see HoldStandardDescriptors).
bool standardOutputClosed = false;

// A descriptor of 0, 1 or 2 that is closed would go to the next file the
// program opens, and messages or the series list would land in a picture:
// each is held open on /dev/null instead. Whether standard output was
// closed is remembered, since an output sent there must fail.
void HoldStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) standardOutputClosed = true;
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) ::close(held);
    }
}

// Whether `path` leads to what standard output holds (/dev/stdout does).
bool LeadsToStandardOutput(const std::string& path) {
    struct stat file {}, standardOutput {};
    return ::stat(path.c_str(), &file) == 0 && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
           file.st_dev == standardOutput.st_dev && file.st_ino == standardOutput.st_ino;
}

void RequireWritableStandardOutput() {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (standardOutputClosed || flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        throw Failure(std::string("cannot write standard output: ") + std::strerror(EBADF));
}

// series.tsv in the series' folder, or empty without a series.
std::string SeriesListPath(const Options& options) {
    if (options.seriesDir.empty()) return {};
    return options.seriesDir + (options.seriesDir.ends_with('/') ? "" : "/") + "series.tsv";
}

// `arg` as a shell reads it back: bare when it holds only harmless
// characters, else in single quotes.
std::string ShellQuoted(const std::string& arg) {
    constexpr std::string_view bare = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
    if (!arg.empty() && arg.find_first_not_of(bare) == std::string::npos) return arg;
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Every output is opened, or made without a name, before tracing: a picture
// must not be drawn only to find that it cannot be saved. No output may be
// a terminal, none may be the file of another (two names of one file count,
// through links or ".."), and none may take a name that a picture of the
// series may take.
void PrepareOutputs(const Options& options, const std::string& outPath, Outputs& outputs) {
    std::vector<NamedOutput> named;
    if (ToStandardOutput(options)) {
        RequireWritableStandardOutput();
        if (::isatty(STDOUT_FILENO))
            throw UsageFailure("--out -: standard output is a terminal; redirect it to a file or a pipe");
        named.push_back({"--out", "-", IdentityOfDescriptor(STDOUT_FILENO)});
    }
    auto prepare = [&](std::optional<OutputFile>& file, const char* option, const std::string& path) {
        if (path.empty()) return;
        file.emplace(path);
        if (standardOutputClosed && LeadsToStandardOutput(path))
            throw Failure("cannot write " + path + ": standard output is closed");
        if (file->IsTerminal()) throw UsageFailure(std::string(option) + ": " + path + " is a terminal; give a file or a pipe");
        named.push_back({option, path, file->Identity()});
    };
    if (!ToStandardOutput(options)) prepare(outputs.picture, "--out", outPath);
    if (!options.dumpPath.empty()) prepare(outputs.dump, "--dump-scene", WithDataNumber(options.dumpPath, options));
    if (!options.reportPath.empty()) prepare(outputs.report, "--report", WithDataNumber(options.reportPath, options));
    const std::string listPath = SeriesListPath(options);
    if (!listPath.empty()) {
        CheckFolderSavable(options.seriesDir);
        named.push_back({"--series", listPath, IdentityOfPath(listPath)});
    }

    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (named[i].identity && named[i].identity == named[k].identity)
                throw UsageFailure(named[i].option + ": " + named[i].path + " is the same file as " + named[k].option +
                                   " " + named[k].path + "; give each output a name of its own");

    if (listPath.empty()) return;
    // The list of the series goes to standard output unless the picture does.
    if (!ToStandardOutput(options)) RequireWritableStandardOutput();
    struct stat folder {};
    if (::stat(options.seriesDir.c_str(), &folder) != 0) return;
    for (const NamedOutput& output : named)
        if (output.identity && output.identity->device == folder.st_dev && output.identity->inode == folder.st_ino &&
            IsSeriesName(output.identity->newName))
            throw UsageFailure(output.option + ": " + output.path + " may be the name of a picture of the series in " +
                               options.seriesDir + "; give it another name");
    // Made last, once nothing else can refuse the run.
    outputs.seriesList.emplace(listPath);
    if (outputs.seriesList->IsTerminal())
        throw UsageFailure("--series: " + listPath + " is a terminal; give a file or a pipe");
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One line of the series' list: the file and the option that draws its
// picture again (with the same other options).
std::string SeriesListLine(const std::string& path, const std::string& redraw) {
    return PrintableText(path) + "\t" + PrintableText(redraw) + "\n";
}

// Prints the story of the pixel --explain names, in the picture the
// options draw, instead of drawing it.
void PrintStory(const Options& options, const ProgramState& state, PixelSize size) {
    const PixelPoint pixel = *options.explain;
    if (pixel.x >= size.width || pixel.y >= size.height)
        throw UsageFailure("--explain: " + std::to_string(pixel.x) + "," + std::to_string(pixel.y) +
                           " lies outside the picture; allowed: 0 to " + std::to_string(size.width - 1) + ", 0 to " +
                           std::to_string(size.height - 1));
    const PixelStory story =
        ExplainPixel(state.scene, state.view, state.dialog.settings.switches, pixel.x, pixel.y, size.width,
                     size.height, state.renderSettings.qualityStep, options.samples);
    const std::string text = options.explainFormat == "json"
                                 ? PixelStoryJson(story, options.brief)
                                 : PixelStoryText(story, {.language = Language::English, .brief = options.brief});
    WriteToDescriptor(STDOUT_FILENO, text, "standard output");
}

// The scene's settings, tables and view, when --dump-scene asks for them.
void SaveDump(const Options& options, const ProgramState& state, PixelSize size, std::optional<std::uint64_t> seed,
              Outputs& outputs, Console& console) {
    if (!outputs.dump) return;
    outputs.dump->Save(SceneDumpJson({state.dialog.settings.dataNumber, SelectedTexts(state.dialog.settings),
                                      state.dialog.settings.switches, size.width, size.height, state.renderSettings,
                                      state.scene, state.view, seed, options.samples}));
    console.Say("wrote " + WithDataNumber(options.dumpPath, options));
}

// Draws the picture of the one term --component names instead of the
// picture, from the scene and view the start command set up, and writes it
// with the settings and the mapping of its colours in its texts.
void SaveComponent(const Options& options, const ProgramState& state, PixelSize size, Outputs& outputs,
                   const std::string& outPath, Console& console) {
    const Component component = *ComponentOfName(options.component);
    const ComponentSource source{state.scene, state.view, state.dialog.settings.switches, size.width, size.height,
                                 state.renderSettings.qualityStep};
    std::optional<ComponentPicture> drawn =
        DrawComponent(source, component, options.threads, [&console](int done, int total) { console.Progress(done, total); });
    console.EndProgress();
    std::vector<PictureText> texts = PictureTexts(options, TESSARO_VERSION, size, options.seed);
    texts.insert(texts.end(), drawn->texts.begin(), drawn->texts.end());
    const std::vector<std::uint8_t> picture = EncodePicture(drawn->image, options.format, texts);
    if (outputs.picture) outputs.picture->Save(AsText(picture));
    else WriteToDescriptor(STDOUT_FILENO, AsText(picture), "standard output");
    console.Say("wrote " + (outputs.picture ? outPath : std::string("standard output")));
}

// Draws one picture through the same program and render job as the desktop
// window, on an in-memory window, and writes its files; the rows are traced
// ahead on several threads.
void DrawAndSave(Options& options, RowAheadTracer& tracer, Console& console) {
    MemoryRenderWindow window;
    if (options.window) window.FixSize(*options.window);
    MemoryClipboard clipboard;
    RecordingFiles files;
    SystemClock clock;
    NoEvents events;
    HeadlessDialog dialog(options.screen);
    HeadlessReport report;
    Platform platform{window, clipboard, files, clock, events, dialog, report};

    ProgramOptions programOptions;
    programOptions.userDesktop = options.seriesDir;
    programOptions.tracer = &tracer;
    Program program(platform, programOptions);
    ProgramState& state = program.State();
    state.dialog.settings = options.settings;
    state.dialog.settings.series = !options.seriesDir.empty();
    files.random = &state.random;

    if (!options.dataGiven && !options.seed) {
        // A new number, as the new-number command picks one.
        program.Dialog().NewNumber();
        options.settings.dataNumber = state.dialog.settings.dataNumber;
        console.Say("data number: " + options.settings.dataNumber);
    }
    // Picture 1 comes from the data number or --seed, every later one of a
    // series from a seed of the clock.
    const std::string firstRedraw =
        options.seed ? "--seed " + SeedText(*options.seed) : "--data " + options.settings.dataNumber;
    if (const std::string error = SettleTemplateFormat(options); !error.empty()) throw UsageFailure(error);
    const std::string outPath = OutputPath(options);
    Outputs outputs;
    // The story goes to standard output and makes no file.
    if (!options.explain) PrepareOutputs(options, outPath, outputs);
    // The picture's size, as the start command set up the window.
    auto pictureSize = [&window] {
        return PixelSize{RoundToInt16(window.ClientWidth()), RoundToInt16(window.ClientHeight())};
    };
    // series.tsv keeps each picture of the series as soon as it is saved,
    // with every option that draws it again: the record of its seed even
    // when the run fails later.
    auto keep = [&](const std::string& path, std::optional<std::uint64_t> seed) {
        std::string redraw;
        for (const std::string& arg : ArgumentsOfTexts(PictureTexts(options, TESSARO_VERSION, pictureSize(), seed))) {
            if (!redraw.empty()) redraw += ' ';
            redraw += ShellQuoted(arg);
        }
        outputs.seriesList->Add(SeriesListLine(path, redraw));
    };
    files.onSaved = [&](std::size_t i) {
        keep(files.saved[i], i == 0 ? options.seed : std::optional<std::uint64_t>(files.seeds[i]));
    };

    program.Dialog().Start();
    if (options.seed) {
        // The scene from the seed, as a series draws its later pictures; the
        // view stays the one the start command set up.
        state.random.ReseedFromSeed(*options.seed);
        BuildScene(ReadSceneParameters(state.dialog.settings), state.random, state.scene);
    }
    if (options.explain) {
        PrintStory(options, state, pictureSize());
        return;
    }
    if (!options.component.empty()) {
        SaveComponent(options, state, pictureSize(), outputs, outPath, console);
        SaveDump(options, state, pictureSize(), options.seed, outputs, console);
        return;
    }
    // A BMP file goes to its place band by band as the walk paints the
    // rows; only a new file can be written so (not standard output, a
    // pipe or a device), and only the last picture of a series is the
    // output.
    std::optional<BmpWhileDrawing> streamed;
    struct StopHearing {
        Console& console;
        ~StopHearing() { console.rowsPainted = nullptr; }
    } stopHearing{console};
    if (outputs.picture && options.format == PictureFormat::Bmp && outputs.picture->WritesInPlace() &&
        options.seriesDir.empty()) {
        console.rowsPainted = [&](int done, int) {
            const Image& screen = window.Screen();
            if (!streamed) streamed.emplace(*outputs.picture, screen.Width(), screen.Height());
            const int step = LayoutFor(screen.Width(), screen.Height(), state.renderSettings.qualityStep).step;
            streamed->RowsDone(screen, done * step);
        };
    }
    program.Job().Form_Activate();

    if (state.job.outOfMemory || files.outOfMemory) throw std::bad_alloc();
    if (state.job.phase != JobPhase::Finished) throw Failure("the picture could not be drawn");
    if (state.job.seriesSaveFailed)
        throw Failure("the series could not be saved: " + files.lastFailure);

    std::optional<std::uint64_t> seed = options.seed;
    if (!files.saved.empty()) seed = state.random.LastClockSeed();

    // Files are written only once the picture is finished.
    const PixelSize size = pictureSize();
    if (streamed) {
        streamed->Finish(window.Screen());
    } else {
        const std::vector<std::uint8_t> picture =
            EncodePicture(window.Screen(), options.format, PictureTexts(options, TESSARO_VERSION, size, seed));
        if (outputs.picture) outputs.picture->Save(AsText(picture));
        else WriteToDescriptor(STDOUT_FILENO, AsText(picture), "standard output");
    }
    console.Say("wrote " + (outputs.picture ? outPath : std::string("standard output")));
    SaveDump(options, state, size, seed, outputs, console);
    if (outputs.report) {
        outputs.report->Save(state.report);
        console.Say("wrote " + WithDataNumber(options.reportPath, options));
    }
    if (!options.seriesDir.empty()) {
        std::string list;
        for (std::size_t i = 0; i < files.saved.size(); ++i)
            list += SeriesListLine(files.saved[i], i == 0 ? firstRedraw : "--seed " + SeedText(files.seeds[i]));
        const std::string last = outputs.picture ? outPath : "standard output";
        list += SeriesListLine(last, seed ? "--seed " + SeedText(*seed) : firstRedraw);
        keep(last, seed);
        // The only record of the seeds: a failure to write it fails the run.
        if (outputs.picture) WriteToDescriptor(STDOUT_FILENO, list, "standard output");
        else std::fputs(list.c_str(), stderr);
    }
}

// A picture without the memory it needs fails once, with that reason,
// however far it got: drawing, encoding or saving.
void MakePicture(Options& options, RowAheadTracer& tracer, Console& console) {
    try {
        DrawAndSave(options, tracer, console);
    } catch (const std::bad_alloc&) {
        throw NotEnoughMemory(OutOfMemoryMessage(ClientSize(options)));
    }
}

// Refused before any of the picture's buffers exists; asked once the
// threads have started, whose stacks take memory too. A name whose
// extension comes with the data number may be a PNG, the larger need.
void RefuseWhatDoesNotFit(const Options& options) {
    const PictureFormat format = ExtensionIsFixed(options.outPath) ? options.format : PictureFormat::Png;
    const std::string refusal =
        MemoryRefusal(ClientSize(options), format, !options.seriesDir.empty(), MemoryRoomNow());
    if (!refusal.empty()) throw NotEnoughMemory(refusal);
}

// Each block row is traced ahead on several threads, the progress shown on
// the console.
RowAheadTracer TracerFor(const Options& options, Console& console) {
    return RowAheadTracer(
        options.threads, [&console](int done, int total) { console.Progress(done, total); }, options.samples);
}

// A system short of threads starts fewer: the picture is the same, drawn
// more slowly, and the user learns why.
void SayThreads(const RowAheadTracer& tracer, Console& console) {
    if (const std::optional<std::string> line = ShortOfThreadsLine(tracer)) console.Say(*line);
}

int RunOne(Options& options) {
    Console console(options.quiet);
    RowAheadTracer tracer = TracerFor(options, console);
    SayThreads(tracer, console);
    RefuseWhatDoesNotFit(options);
    try {
        MakePicture(options, tracer, console);
    } catch (...) {
        console.EndProgress();
        throw;
    }
    return 0;
}

// The pictures of the shard, each drawn as --data would draw it alone: a
// fresh program for every picture, so no picture depends on the one before
// and the batch is the same however it is sharded.
int RunBatch(const Options& options) {
    Console console(options.quiet);
    RowAheadTracer tracer = TracerFor(options, console);
    SayThreads(tracer, console);
    RefuseWhatDoesNotFit(options);
    const DataRange range = *options.dataRange;
    const Shard shard = options.shard.value_or(Shard{});
    const std::int64_t pictures = ShardSize(range, shard);
    std::vector<std::int64_t> failed;
    for (std::int64_t k = 0; k < pictures; ++k) {
        const std::int64_t number = ShardNumber(range, shard, k);
        Options one = options;
        one.dataRange.reset();
        one.settings.dataNumber = std::to_string(number);
        one.dataGiven = true;
        console.BeginPicture(k, pictures);
        try {
            MakePicture(one, tracer, console);
        } catch (const UsageFailure&) {
            // A bad command line, or too little memory, fails every picture
            // alike: the batch ends.
            console.EndProgress();
            throw;
        } catch (const std::exception& e) {
            console.Error("data number " + std::to_string(number) + ": " + e.what());
            failed.push_back(number);
        }
    }
    console.EndProgress();
    if (failed.empty()) {
        console.Say("wrote " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures"));
        return 0;
    }
    std::string numbers;
    for (std::int64_t number : failed) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
    console.Error(std::to_string(failed.size()) + " of " + std::to_string(pictures) +
                  " pictures failed, data numbers " + numbers);
    return 1;
}

constexpr std::string_view LibraryPrefix = "library:";

// The library file, never made by the renderer: nothing when there is none.
std::optional<Library> OpenExistingLibrary() {
    const std::string path = DefaultLibraryPath();
    if (::access(path.c_str(), F_OK) != 0) return std::nullopt;
    return std::optional<Library>(std::in_place, path);
}

// --from library:ID: the options that make the entry's picture again.
std::vector<std::string> ArgumentsFromLibrary(const std::string& idText) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (idText.empty() || error != std::errc() || end != idText.data() + idText.size() || id < 1)
        throw Failure("not an entry's id: " + idText);
    const std::optional<Library> library = OpenExistingLibrary();
    if (!library) throw Failure("there is no library at " + DefaultLibraryPath());
    const std::optional<LibraryEntry> entry = library->Find(id);
    if (!entry) throw Failure("the library has no entry " + idText);
    return EntryArguments(*entry);
}

// --library-list: one line an entry, newest first.
int ListLibrary(const Options& options) {
    const std::optional<Library> library = OpenExistingLibrary();
    if (!library) return 0;
    const LibraryQuery query{options.favouritesOnly, ""};
    constexpr int Page = 500;
    for (std::int64_t offset = 0;; offset += Page) {
        const std::vector<LibraryEntry> entries = library->List(query, Page, offset);
        for (const LibraryEntry& entry : entries) {
            std::string command;
            try {
                command = EntryCommandLine(entry);
            } catch (const Failure& e) {
                command = std::string("(cannot be made again: ") + e.what() + ")";
            }
            const std::string line = std::to_string(entry.id) + "\t" + EntryDate(entry.madeAt) + "\t" +
                                     PrintableText(entry.seed ? SeedText(*entry.seed) : entry.dataNumber) + "\t" +
                                     (entry.favourite ? "*" : "") + "\t" + PrintableText(command);
            std::printf("%s\n", line.c_str());
        }
        if (static_cast<int>(entries.size()) < Page) break;
    }
    return 0;
}

void PrintError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, PrintableText(message).c_str());
}

// The command line with the settings of --from's file in front, so that the
// options given beside it override them. False, after printing why, for a
// file that cannot be read or holds no picture's settings.
bool PrependFromFile(const std::vector<std::string>& args, ParsedOptions& parsed) {
    const std::string path = parsed.options.fromPath;
    std::vector<std::string> combined;
    try {
        combined = path.starts_with(LibraryPrefix) ? ArgumentsFromLibrary(path.substr(LibraryPrefix.size()))
                                                   : ArgumentsFromFile(ReadWholeFile(path));
    } catch (const Failure& e) {
        PrintError("--from " + path + ": " + e.what());
        return false;
    }
    const ParsedOptions alone = ParseOptions(combined);
    if (!alone.error.empty()) {
        PrintError("--from " + path + ": a setting in the file is not one tessaro-render takes: " + alone.error);
        return false;
    }
    // Said here, where it is known that the seed came from the file and not
    // from a --seed the user typed.
    if (alone.options.seed && parsed.options.dataRange && !parsed.options.seed) {
        PrintError("--from " + path + ": the picture was drawn from seed " + SeedText(*alone.options.seed) +
                   ", which --data-range would repeat; leave one of them out");
        return false;
    }
    combined.insert(combined.end(), args.begin(), args.end());
    parsed = ParseOptions(combined);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
        return false;
    }
    return true;
}

}  // namespace

// The status of a run once standard output is flushed and closed: a full
// disk, a descriptor closed from the start when `printed` to it, or a file
// system that reports a lost write only when the file is closed fails a run
// that would have succeeded.
int WithStandardOutputClosed(int status, bool printed) {
    int error = 0;
    if (printed && standardOutputClosed) error = EBADF;
    // A failed write of the buffer left its reason in errno, also when the
    // flush finds nothing more to write.
    if (error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) error = errno != 0 ? errno : EIO;
    if (std::fclose(stdout) != 0 && error == 0) error = errno;
    if (error == 0) return status;
    PrintError(std::string("cannot write standard output: ") + std::strerror(error));
    return status == 0 ? 1 : status;
}

int main(int argc, char** argv) {
    HoldStandardDescriptors();
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return WithStandardOutputClosed(0, true);
    }
    if (parsed.options.version) {
        std::printf("%s %s\n", ProgramName, TESSARO_VERSION);
        return WithStandardOutputClosed(0, true);
    }
    if (parsed.options.libraryList) {
        try {
            return WithStandardOutputClosed(ListLibrary(parsed.options), true);
        } catch (const std::exception& e) {
            PrintError(e.what());
            return 1;
        }
    }
    if (!parsed.options.fromPath.empty() && !PrependFromFile(args, parsed)) return 2;
    InstallInterruptHandlers();
    try {
        // What the run prints there it checks as it writes.
        return WithStandardOutputClosed(parsed.options.dataRange ? RunBatch(parsed.options) : RunOne(parsed.options),
                                        false);
    } catch (const UsageFailure& e) {
        PrintError(e.what());
        return 2;
    } catch (const std::bad_alloc&) {
        PrintError("not enough memory");
        return 2;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
}
