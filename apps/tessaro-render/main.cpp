// tessaro-render: draws a picture without a window and saves it; or a batch
// of pictures, one for each data number of a range; or tells the story of a
// pixel, draws one term of a picture alone, or lists the desktop program's
// library. This file reads the command line and hands it to the job it
// asks for; each job lives in a file of its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "batch.h"
#include "component_mode.h"
#include "console.h"
#include "explain_mode.h"
#include "from_option.h"
#include "interrupt.h"
#include "library/library.h"
#include "library_commands.h"
#include "one_picture.h"
#include "options.h"
#include "outputs.h"
#include "run_failures.h"
#include "tracer/prepared_scene.h"
#include "version.h"

using namespace tessaro;

namespace {

// The job the options ask for, once --from's recipe is in them: the exit
// status, or an exception for main to report.
int RunJob(Options& options, const StandardStreams& streams) {
    if (options.explain) return RunExplain(options, streams);
    if (options.recipe.component) return RunComponent(options, streams);
    if (options.dataRange) return RunBatch(options, streams);
    return RunOne(options, streams);
}

// Everything but the listing, --help and --version: the run's status.
int Run(const std::vector<std::string>& args, ParsedOptions& parsed, const StandardStreams& streams) {
    try {
        if (!parsed.options.fromPath.empty()) PrependFrom(args, DefaultLibraryPath(), parsed);
        InstallInterruptHandlers();
        // What the run prints there it checks as it writes.
        return WithStandardOutputClosed(RunJob(parsed.options, streams), false, streams);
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

// --library-list: the entries on standard output, which must take them all.
int PrintLibrary(const Options& options, const StandardStreams& streams) {
    try {
        return WithStandardOutputClosed(
            ListLibrary(DefaultLibraryPath(), {.favouritesOnly = options.favouritesOnly, .json = options.json}, stdout),
            true, streams);
    } catch (const std::exception& e) {
        PrintError(e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const StandardStreams streams = HoldStandardDescriptors();
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        PrintError(parsed.error);
        return 2;
    }
    if (!LanesFromEnvironment()) {
        std::string allowed;
        for (TraceMethod lanes : LaneTypes) (allowed += allowed.empty() ? "" : ", ") += TraceMethodName(lanes);
        PrintError(std::string(LanesVariable) + ": " + std::getenv(LanesVariable) + " is not offered; allowed: " +
                   allowed + "; tracing in the widest lanes there are");
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return WithStandardOutputClosed(0, true, streams);
    }
    if (parsed.options.version) {
        std::printf("%.*s %.*s\n", static_cast<int>(ProgramName.size()), ProgramName.data(),
                    static_cast<int>(ProgramVersion().size()), ProgramVersion().data());
        return WithStandardOutputClosed(0, true, streams);
    }
    if (parsed.options.libraryList) return PrintLibrary(parsed.options, streams);
    return Run(args, parsed, streams);
}
