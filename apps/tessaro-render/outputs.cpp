// The renderer's outputs, checked and opened before the picture is traced,
// and standard output, whose loss fails the run.
#include "outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"
#include "run_failures.h"

namespace tessaro {

namespace {

// An output as the user named it, for messages, and where it leads.
struct NamedOutput {
    std::string option;
    std::string path;
    // Empty when the file's identity is unknown. Such an entry never matches another in the
    // duplicate check below, and is never taken as a series name.
    std::optional<FileIdentity> identity;
};

// Whether `path` leads to what standard output holds (/dev/stdout does).
bool LeadsToStandardOutput(const std::string& path) {
    // Either stat failing gives false, so a path that cannot be looked at is never treated as
    // standard output. Equal device and inode mean the same file.
    struct stat file {
    }, standardOutput{};
    return ::stat(path.c_str(), &file) == 0 && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
           file.st_dev == standardOutput.st_dev && file.st_ino == standardOutput.st_ino;
}

}  // namespace

StandardStreams HoldStandardDescriptors() {
    StandardStreams streams;
    for (int fd = 0; fd <= 2; ++fd) {
        // An open descriptor, or an fcntl failure other than EBADF, is left as it is; only a truly
        // closed one is filled.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) streams.outputClosed = true;
        // open takes the lowest free number. Since 0 to fd-1 are already open by now, that number
        // is fd itself, so /dev/null fills the gap. Any other number is closed again.
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) ::close(held);
    }
    return streams;
}

void RequireWritableStandardOutput(const StandardStreams& streams) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    // A failed F_GETFL counts as unwritable too. The message always gives EBADF's text, whichever
    // case failed.
    if (streams.outputClosed || flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        throw Failure(std::string("cannot write standard output: ") + std::strerror(EBADF));
}

// "Tessaro123456.BMP" and "Tessaro123456_7.BMP" match. "Tessaro123456_.BMP" does not, because
// digits() rejects an empty tail. Case matters: ".bmp" never matches.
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

std::string SeriesListPath(const Options& options) {
    if (options.seriesDir.empty()) return {};
    // "shots" and "shots/" both give "shots/series.tsv".
    return options.seriesDir + (options.seriesDir.ends_with('/') ? "" : "/") + "series.tsv";
}

void PrepareOutputs(const Options& options, const std::string& outPath, const StandardStreams& streams,
                    Outputs& outputs) {
    std::vector<NamedOutput> named;
    // Standard output is checked before any file is opened or made, so a refusal here leaves
    // nothing behind.
    if (ToStandardOutput(options)) {
        RequireWritableStandardOutput(streams);
        if (::isatty(STDOUT_FILENO))
            throw UsageFailure("--out -: standard output is a terminal; redirect it to a file or a pipe");
        named.push_back({"--out", "-", IdentityOfDescriptor(STDOUT_FILENO)});
    }
    auto prepare = [&](std::optional<OutputFile>& file, const char* option, const std::string& path) {
        if (path.empty()) return;
        file.emplace(path);
        // When standard output was closed at the start, it now leads to /dev/null. A name like
        // /dev/stdout would then write nowhere, so it is refused.
        if (streams.outputClosed && LeadsToStandardOutput(path))
            throw Failure("cannot write " + path + ": standard output is closed");
        if (file->IsTerminal())
            throw UsageFailure(std::string(option) + ": " + path + " is a terminal; give a file or a pipe");
        named.push_back({option, path, file->Identity()});
    };
    if (!ToStandardOutput(options)) prepare(outputs.picture, "--out", outPath);
    // The dump and report names get {data} filled in here. The picture's outPath already has it
    // from OutputPath.
    if (!options.dumpPath.empty()) prepare(outputs.dump, "--dump-scene", WithDataNumber(options.dumpPath, options));
    if (!options.reportPath.empty()) prepare(outputs.report, "--report", WithDataNumber(options.reportPath, options));
    const std::string listPath = SeriesListPath(options);
    if (!listPath.empty()) {
        CheckFolderSavable(options.seriesDir);
        // The list is only named here, with its identity taken from the path. It is opened last,
        // after every refusal has had its chance.
        named.push_back({"--series", listPath, IdentityOfPath(listPath)});
    }

    // Each entry is compared with the earlier ones, so the message names the later option first.
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (named[i].identity && named[i].identity == named[k].identity)
                throw UsageFailure(named[i].option + ": " + named[i].path + " is the same file as " + named[k].option +
                                   " " + named[k].path + "; give each output a name of its own");

    if (listPath.empty()) return;
    // The list of the series goes to standard output unless the picture does.
    if (!ToStandardOutput(options)) RequireWritableStandardOutput(streams);
    // If the folder cannot be stat'd, the series-name check is skipped.
    struct stat folder {};
    if (::stat(options.seriesDir.c_str(), &folder) != 0) return;
    // Refuses an output whose identity holds the series folder's device and inode together with a
    // newName that IsSeriesName accepts.
    for (const NamedOutput& output : named)
        if (output.identity && output.identity->device == folder.st_dev && output.identity->inode == folder.st_ino &&
            IsSeriesName(output.identity->newName))
            throw UsageFailure(output.option + ": " + output.path + " may be the name of a picture of the series in " +
                               options.seriesDir + "; give it another name");
    // Made last, once nothing else can refuse the run.
    outputs.seriesList.emplace(listPath);
    // Checked after opening, so the check applies to what the name actually led to.
    if (outputs.seriesList->IsTerminal())
        throw UsageFailure("--series: " + listPath + " is a terminal; give a file or a pipe");
}

std::string OpenOutputs(Options& options, const StandardStreams& streams, Outputs& outputs) {
    // Runs before OutputPath, so options.format matches the filled-in name before any output is
    // prepared.
    if (const std::string error = SettleTemplateFormat(options); !error.empty()) throw UsageFailure(error);
    const std::string outPath = OutputPath(options);
    PrepareOutputs(options, outPath, streams, outputs);
    return outPath;
}

void SavePicture(Outputs& outputs, const std::vector<std::uint8_t>& bytes) {
    // A view over the same bytes, not a copy.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (outputs.picture) outputs.picture->Save(text);
    else WriteToDescriptor(STDOUT_FILENO, text, "standard output");
}

std::string PictureDestination(const Outputs& outputs, const std::string& outPath) {
    return outputs.picture ? outPath : std::string("standard output");
}

int WithStandardOutputClosed(int status, bool printed, const StandardStreams& streams) {
    int error = 0;
    // While output was closed, writes went to /dev/null and succeeded, so EBADF is set by hand.
    if (printed && streams.outputClosed) error = EBADF;
    // A failed write of the buffer left its reason in errno, also when the
    // flush finds nothing more to write.
    if (error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) error = errno != 0 ? errno : EIO;
    // fclose runs even after an earlier error, but only the first error found is reported.
    if (std::fclose(stdout) != 0 && error == 0) error = errno;
    if (error == 0) return status;
    PrintError(std::string("cannot write standard output: ") + std::strerror(error));
    // A successful run becomes 1; an existing failure status is kept.
    return status == 0 ? 1 : status;
}

}  // namespace tessaro
