// Saving files so that no reader ever sees half of one and no interruption
// leaves a stray file behind.
//
// A file is written unnamed (O_TMPFILE) in the folder it is going to, flushed
// to the disk and only then given its name: even a kill leaves nothing. Where
// the file system cannot make unnamed files, a temporary ".tessaro-XXXXXX"
// stands in; a signal handler removes it through RemovePendingTemporary.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaro {

// Writes `bytes` to `path`:
//  - a symbolic link is followed, and the file it leads to is written: the
//    link stays;
//  - an existing file that is not a regular file (a FIFO, a terminal,
//    /dev/null, /dev/stdout) is opened and written directly, never replaced;
//  - otherwise the bytes go to a new file beside the target, which then
//    replaces the target in one step.
// On failure the target keeps what it held, nothing else is left, and
// Failure is thrown naming the path and the system's reason.
void SaveFile(const std::string& path, std::string_view bytes);

// Throws the Failure SaveFile would throw for what can be known before
// writing: a folder in place of the file, a missing folder or one that cannot
// be written into. Nothing is created.
void CheckSavable(const std::string& path);

// Throws Failure naming `folder` and the reason unless it is a folder that
// new files can be made in.
void CheckFolderSavable(const std::string& folder);

// The n-th name to try for a new file, n = 1, 2, ...; empty when no name is left.
using NameSequence = std::function<std::string(int n)>;

// Writes `bytes` once, in the folder of names(1), and gives them the first
// of the names that is free; returns that name. An existing file is never
// replaced. Throws Failure naming the path and the reason when nothing could
// be written, no free name included.
std::string SaveUnderFreeName(std::string_view bytes, const NameSequence& names);

// Writes all of `bytes` to the open descriptor `fd` (standard output);
// `name` names it in the Failure thrown when that fails.
void WriteToDescriptor(int fd, std::string_view bytes, const std::string& name);

// Removes the named temporary file of a save in progress, if there is one.
// Async-signal-safe: a handler of SIGINT, SIGTERM or SIGHUP calls it before
// the process ends. One save runs at a time.
void RemovePendingTemporary() noexcept;

// A file being written into a folder before it has its name. SaveFile and
// SaveUnderFreeName are made of it.
class PendingFile {
public:
    enum class Kind {
        Unnamed,  // O_TMPFILE where the file system has it, else Named
        Named,    // always a temporary name; what file systems without unnamed files get
    };

    // Creates the file in `folder` ("" for the current one); `target` names
    // it in messages.
    PendingFile(const std::string& folder, const std::string& target, Kind kind = Kind::Unnamed);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Writes all of `bytes` and flushes them to the disk.
    void Write(std::string_view bytes);
    // Gives the file the name `path` unless that name is taken: false then.
    bool LinkAs(const std::string& path);
    // Gives the file the name `path`, replacing whatever had it, in one step.
    void Replace(const std::string& path);

private:
    // 0 when the file got the name `path`, else the reason (EEXIST: taken).
    int Link(const std::string& path);
    void LinkTemporaryName();
    void DropTemporaryName();

    std::string folder_;
    std::string target_;
    int fd_ = -1;
    bool unnamed_ = false;
    std::string temporary_;  // the temporary name, while it exists
};

// SaveUnderFreeName with the file made as `kind` while it is written.
std::string SaveUnderFreeName(std::string_view bytes, const NameSequence& names, PendingFile::Kind kind);

}  // namespace tessaro
