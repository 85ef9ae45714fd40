#include "render/system_platform.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "render/picture_file.h"
#include "scene/conversions.h"

namespace tessaro {

DayFraction SystemClock::TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return tessaro::TimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}

std::uint64_t SystemClock::TimerReading() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw Failure("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

bool DiskPictureFiles::SaveNewBmp(const Image& picture, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) Fail(path, errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            Fail(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const int error = synced ? errno : syncError;
        ::unlink(temporary.c_str());
        Fail(path, error);
    }
    // Unlike a plain rename, these refuse a name that is taken. Some file
    // systems know only one of the two ways.
    int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    int error = errno;
    if (moved != 0 && (error == EINVAL || error == ENOSYS)) {
        moved = ::link(temporary.c_str(), path.c_str());
        error = errno;
        ::unlink(temporary.c_str());
    } else if (moved != 0) {
        ::unlink(temporary.c_str());
    }
    if (moved == 0) return true;
    if (error == EEXIST) return false;
    Fail(path, error);
}

}  // namespace tessaro
