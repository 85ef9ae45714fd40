// Saving files so that no reader ever sees half of one and no interruption
// leaves a stray file behind.
//
// A file is written unnamed (O_TMPFILE) in the folder it is going to, flushed
// to the disk and only then given its name: even a kill leaves nothing. Where
// the file system cannot make unnamed files, a temporary ".tessaro-XXXXXX"
// stands in; a signal handler removes it through RemovePendingTemporary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

class PendingFile;

// Writes `bytes` to `path` (OutputFile(path).Save(bytes)):
//  - a symbolic link is followed, and the file it leads to is written: the
//    link stays;
//  - an existing file that is not a regular file (a FIFO, a terminal,
//    /dev/null, /dev/stdout) is opened and written directly, never replaced;
//  - otherwise the bytes go to a new file beside the target, which then
//    replaces the target in one step.
// On failure the target keeps what it held, nothing else is left, and
// Failure is thrown naming the path and the system's reason.
void SaveFile(const std::string& path, std::string_view bytes);

// Where a file lives as the system sees it, for telling whether two names
// lead to the same file: the device and inode of an existing file, or of
// the folder a new file goes into together with its name.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string newName;  // empty for an existing file
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file open as `fd` (standard output, say); nothing for a descriptor
// that is not open, or a character device, such as /dev/null, which any
// number of outputs may share.
std::optional<FileIdentity> IdentityOfDescriptor(int fd);

// Where `path` leads, as OutputFile::Identity tells it, without opening or
// making anything. Throws Failure for a folder.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// A file that text is added to at its end, made when missing: a record that
// each run adds to and none replaces. A symbolic link is followed; a device
// or pipe is written as it is.
class AppendFile {
public:
    // Opens or makes the file; throws Failure naming `path` and the reason.
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Adds all of `text` at the end, in one write where the system allows.
    void Add(std::string_view text);
    // Whether the file is a terminal.
    bool IsTerminal() const;

private:
    std::string path_;
    int fd_ = -1;
};

// A save prepared before its bytes exist, so that whatever can fail before
// writing fails before the work that makes them: a missing folder or one
// that cannot be written into, a name longer than the file system takes, a
// target that cannot be opened (a socket). The new file is made, unnamed,
// in its folder where the file system allows; a device or pipe is opened.
// Save writes the bytes as SaveFile does.
class OutputFile {
public:
    // Throws Failure naming `path` and the reason.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all of `bytes` and puts the file in its place; at most once.
    void Save(std::string_view bytes);

    // A file whose parts are written at their places as they are made, in
    // any order, and which gets its name only with Finish: a new file, not
    // a device or pipe. False for those; Save is the way then.
    bool WritesInPlace() const { return fd_ < 0; }
    // Writes `bytes` at `offset` of the new file.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Flushes what WriteAt wrote to the disk and puts the file in its
    // place, as Save does; at most once.
    void Finish();
    // Whether the target is a terminal.
    bool IsTerminal() const;
    // Where the bytes go; nothing for a character device.
    std::optional<FileIdentity> Identity() const;

private:
    // The unnamed file the bytes go to, made when first needed.
    PendingFile& Pending();
    // Gives the pending file the target's name; it is done with.
    void PutInPlace();

    std::string path_;
    std::string target_;  // the file the links of path_ lead to
    int fd_ = -1;         // an existing file that is not a regular one, opened
    std::unique_ptr<PendingFile> pending_;
};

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
    // Writes all of `bytes` at `offset`, and has the system start taking
    // them to the disk; Flush waits until they are there.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    void Flush();
    // Gives the file the name `path` unless that name is taken: false then.
    bool LinkAs(const std::string& path);
    // Gives the file the name `path`, replacing whatever had it, in one step.
    // The file keeps the permission bits of the one it replaces and, when
    // the process may give it away (root), its owner and group.
    void Replace(const std::string& path);
    // Whether the file is still without a name (O_TMPFILE).
    bool Unnamed() const { return unnamed_; }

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
