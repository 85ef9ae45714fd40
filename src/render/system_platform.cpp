/*
 * Implements the clock with the C library and std::chrono, and saves BMP files by encoding the
 * picture and handing the bytes to SaveUnderFreeName.
 */
#include "render/system_platform.h"

#include <chrono>
#include <ctime>

#include "render/file_save.h"
#include "render/picture_file.h"

namespace tessaro {

DayFraction SystemClock::TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so no shared static buffer is touched.
    localtime_r(&now, &local);
    return tessaro::TimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}

double SystemClock::MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t SystemClock::TimerReading() {
    // XOR of the wall clock's and the steady clock's tick counts gives a seed that changes from
    // run to run.
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string DiskPictureFiles::SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) {
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
    return SaveUnderFreeName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), names);
}

}  // namespace tessaro
