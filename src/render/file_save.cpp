#include "render/file_save.h"

#include <fcntl.h>
#include <limits.h>  // PATH_MAX
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>  // renameat2
#include <cstring>
#include <limits>
#include <optional>

#include "scene/conversions.h"

namespace tessaro {

namespace {

[[noreturn]] void FailWrite(const std::string& path, int error) {
    throw Failure("cannot write " + path + ": " + std::strerror(error));
}

// The temporary name a signal handler removes. Written only while this
// thread holds the signals that end the process (see SignalsHeld).
char pendingName[PATH_MAX];
volatile std::sig_atomic_t hasPending = 0;

void SetPending(const std::string& name) {
    hasPending = 0;
    if (name.size() >= sizeof pendingName) return;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    hasPending = 1;
}

// Holds SIGINT, SIGTERM and SIGHUP for its lifetime, so that a file name is
// never created or removed without the pending name agreeing with it.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A temporary name: short, so that it fits wherever the target's name fits.
std::string TemporaryName(const std::string& folder) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[8];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's source, the clock and a counter still make
        // clashes rare; a clash only costs another try.
        static std::atomic<unsigned> counter{0};
        auto mixed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter++;
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(mixed);
            mixed = mixed >> 8 | mixed << 56;
        }
    }
    std::string name = ".tessaro-";
    for (unsigned char byte : random) name += letters[byte % (sizeof letters - 1)];
    return Join(folder, name);
}

// 0 when all of `bytes` went out, else the reason.
int WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// The file `path` leads to: symbolic links at its end are followed, as far
// as they go; the last name may not exist yet.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) FailWrite(path, errno);
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : Join(FolderOf(current), target);
    }
    FailWrite(path, ELOOP);
}

// Where a save of `path` goes: the file its links lead to, or, for an
// existing file other than a regular one, `path` itself, which is opened and
// written directly (the kernel follows links such as /dev/stdout to a pipe,
// which have no name to follow). A folder there is a Failure.
struct Target {
    std::string path;
    bool special = false;
};

Target TargetOf(const std::string& path) {
    if (path.empty()) throw Failure("cannot write a file without a name");
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) FailWrite(path, EISDIR);
        if (!S_ISREG(status.st_mode)) return {path, true};
    }
    return {FollowLinks(path), false};
}

bool CanLinkUnnamedFiles() {
    // Unnamed files get their name through /proc; without it they cannot.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

void RemovePendingTemporary() noexcept {
    if (hasPending) ::unlink(pendingName);
}

PendingFile::PendingFile(const std::string& folder, const std::string& target, Kind kind)
    : folder_(folder), target_(target) {
    if (kind == Kind::Unnamed && CanLinkUnnamedFiles()) {
        // The mode is that of any new file: 0666 less the umask.
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            unnamed_ = true;
            return;
        }
        // File systems without unnamed files refuse in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) FailWrite(target, errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const SignalsHeld held;
        const std::string name = TemporaryName(folder);
        // Named before it exists: a handler running on another thread then
        // never misses it.
        SetPending(name);
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            return;
        }
        hasPending = 0;
        if (errno != EEXIST) FailWrite(target, errno);
    }
    FailWrite(target, EEXIST);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    DropTemporaryName();
}

void PendingFile::Write(std::string_view bytes) {
    if (const int error = WriteAll(fd_, bytes); error != 0) FailWrite(target_, error);
    Flush();
}

void PendingFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - bytes.size())
        FailWrite(target_, EFBIG);
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    auto at = static_cast<off_t>(offset);
    while (left > 0) {
        const ssize_t written = ::pwrite(fd_, data, left, at);
        if (written < 0) {
            if (errno == EINTR) continue;
            FailWrite(target_, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
        at += written;
    }
    // Only a hint: the final flush still waits for everything.
    (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
}

void PendingFile::Flush() {
    if (::fsync(fd_) != 0) FailWrite(target_, errno);
}

int PendingFile::Link(const std::string& path) {
    if (unnamed_) {
        if (::linkat(AT_FDCWD, DescriptorPath(fd_).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        return errno;
    }
    // Unlike rename, these refuse a name that is taken. Some file systems
    // know only one of the two ways.
    const SignalsHeld held;
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temporary_.clear();
        hasPending = 0;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
    return ::link(temporary_.c_str(), path.c_str()) == 0 ? 0 : errno;
}

bool PendingFile::LinkAs(const std::string& path) {
    const int error = Link(path);
    if (error == EEXIST) return false;
    if (error != 0) FailWrite(path, error);
    return true;
}

void PendingFile::Replace(const std::string& path) {
    // As careful tools do when they replace a file: the new one keeps the old
    // one's permission bits, and its owner where the process may give the
    // file away. The owner first, since changing it clears set-id bits.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::geteuid() == 0) (void)!::fchown(fd_, old.st_uid, old.st_gid);
        (void)!::fchmod(fd_, old.st_mode & 07777);
    }
    if (unnamed_) {
        // A free name is taken in one step, without a temporary name at all.
        const int error = Link(path);
        if (error == 0) return;
        if (error != EEXIST) FailWrite(target_, error);
        LinkTemporaryName();
    }
    const SignalsHeld held;
    if (::rename(temporary_.c_str(), path.c_str()) != 0) FailWrite(target_, errno);
    temporary_.clear();
    hasPending = 0;
}

void PendingFile::LinkTemporaryName() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const SignalsHeld held;
        const std::string name = TemporaryName(folder_);
        SetPending(name);
        if (::linkat(AT_FDCWD, DescriptorPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            return;
        }
        hasPending = 0;
        if (errno != EEXIST) FailWrite(target_, errno);
    }
    FailWrite(target_, EEXIST);
}

void PendingFile::DropTemporaryName() {
    if (temporary_.empty()) return;
    const SignalsHeld held;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    hasPending = 0;
}

namespace {

// 0 when new files can be made in `folder` ("" the current one), else why not.
int FolderProblem(const std::string& folder) {
    const char* name = folder.empty() ? "." : folder.c_str();
    struct stat status {};
    if (::stat(name, &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    if (::access(name, W_OK | X_OK) != 0) return errno;
    return 0;
}


// Fails as the save would when the last name of `path` is longer than its
// folder's file system takes, or the whole path longer than any path.
void CheckNameLength(const std::string& path, const std::string& shown) {
    if (path.size() >= PATH_MAX) FailWrite(shown, ENAMETOOLONG);
    const std::string folder = FolderOf(path);
    const long nameMax = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t name = path.size() - (path.rfind('/') + 1);
    if (nameMax > 0 && name > static_cast<std::size_t>(nameMax)) FailWrite(shown, ENAMETOOLONG);
}

std::optional<FileIdentity> IdentityOf(const struct stat& status, std::string newName = {}) {
    if (S_ISCHR(status.st_mode)) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, std::move(newName)};
}

// The identity of the file `target`, or of its folder and name when there is
// no such file yet.
std::optional<FileIdentity> IdentityOfTarget(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0) return IdentityOf(status);
    const std::string folder = FolderOf(target);
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0) return std::nullopt;
    return IdentityOf(status, target.substr(target.rfind('/') + 1));
}

}  // namespace

std::optional<FileIdentity> IdentityOfDescriptor(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return IdentityOf(status);
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    const Target target = TargetOf(path);
    target_ = target.path;
    if (target.special) {
        // A device or a pipe: replacing it would destroy it, so it is
        // written directly.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) FailWrite(path, errno);
        return;
    }
    if (const int problem = FolderProblem(FolderOf(target_)); problem != 0) FailWrite(path, problem);
    CheckNameLength(target_, path);
    // Made now only where it has no name: a named temporary file would have
    // to outlive the work before the save, and the signal handlers remove
    // one temporary name only, that of the save in progress.
    pending_ = std::make_unique<PendingFile>(FolderOf(target_), path);
    if (!pending_->Unnamed()) pending_.reset();
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Save(std::string_view bytes) {
    if (fd_ >= 0) {
        int error = WriteAll(fd_, bytes);
        if (::close(fd_) != 0 && error == 0) error = errno;
        fd_ = -1;
        if (error != 0) FailWrite(path_, error);
        return;
    }
    Pending().Write(bytes);
    PutInPlace();
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) { Pending().WriteAt(offset, bytes); }

void OutputFile::Finish() {
    Pending().Flush();
    PutInPlace();
}

PendingFile& OutputFile::Pending() {
    if (!pending_) pending_ = std::make_unique<PendingFile>(FolderOf(target_), path_);
    return *pending_;
}

void OutputFile::PutInPlace() {
    pending_->Replace(target_);
    pending_.reset();
}

bool OutputFile::IsTerminal() const { return fd_ >= 0 && ::isatty(fd_) != 0; }

std::optional<FileIdentity> OutputFile::Identity() const {
    if (fd_ >= 0) return IdentityOfDescriptor(fd_);
    return IdentityOfTarget(target_);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    const Target target = TargetOf(path);
    return IdentityOfTarget(target.path);
}

AppendFile::AppendFile(const std::string& path) : path_(path) {
    if (TargetOf(path).special) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
        CheckNameLength(FollowLinks(path), path);
        fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) FailWrite(path, errno);
}

AppendFile::~AppendFile() { ::close(fd_); }

void AppendFile::Add(std::string_view text) {
    if (const int error = WriteAll(fd_, text); error != 0) FailWrite(path_, error);
}

bool AppendFile::IsTerminal() const { return ::isatty(fd_) != 0; }

void SaveFile(const std::string& path, std::string_view bytes) { OutputFile(path).Save(bytes); }


void CheckFolderSavable(const std::string& folder) {
    if (const int problem = FolderProblem(folder); problem != 0)
        throw Failure("cannot write into " + folder + ": " + std::strerror(problem));
}

std::string SaveUnderFreeName(std::string_view bytes, const NameSequence& names) {
    return SaveUnderFreeName(bytes, names, PendingFile::Kind::Unnamed);
}

std::string SaveUnderFreeName(std::string_view bytes, const NameSequence& names, PendingFile::Kind kind) {
    const std::string first = names(1);
    if (first.empty()) throw Failure("cannot write a file without a name");
    PendingFile file(FolderOf(first), first, kind);
    file.Write(bytes);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? first : names(n);
        if (name.empty()) throw Failure("no free file name for " + first);
        if (file.LinkAs(name)) return name;
    }
}

void WriteToDescriptor(int fd, std::string_view bytes, const std::string& name) {
    if (const int error = WriteAll(fd, bytes); error != 0) FailWrite(name, error);
}

}  // namespace tessaro
