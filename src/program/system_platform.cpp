#include "program/system_platform.h"

#include <chrono>
#include <ctime>

#include "render/file_save.h"
#include "render/picture_file.h"
#include "scene/conversions.h"

namespace tessaro {

DayFraction SystemClock::TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return tessaro::TimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}

double SystemClock::MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t SystemClock::TimerReading() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string PictureFiles::SaveNewPng(const Image&, const std::vector<PictureText>&,
                                     const std::function<std::string(int n)>&) {
    throw Failure("PNG files are not saved here");
}

namespace {

std::string SaveBytes(const std::vector<std::uint8_t>& bytes, const std::function<std::string(int n)>& names) {
    return SaveUnderFreeName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), names);
}

}  // namespace

std::string DiskPictureFiles::SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) {
    return SaveBytes(EncodeBmp(picture), names);
}

std::string DiskPictureFiles::SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                                         const std::function<std::string(int n)>& names) {
    return SaveBytes(EncodePng(picture, texts), names);
}

}  // namespace tessaro
