/*
 * Supplies clock readings and picture saving on disk without any window toolkit. Each save encodes
 * the picture to bytes, makes the target's missing folder when the options ask for it, then hands
 * the bytes to SaveUnderFreeName with the configured file kind. The base PictureFiles gets a PNG
 * save that throws on every call.
 */
#include "program/system_platform.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "render/file_save.h"
#include "render/picture_file.h"
#include "scene/conversions.h"

namespace tessaro {

std::string XdgFolder(const char* variable, std::string_view underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    // With HOME unset the result starts at the root, e.g. "/.local/share".
    return std::string(home != nullptr ? home : "") + "/" + std::string(underHome);
}

DayFraction SystemClock::TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Qualified so that the free function is called, not this member of the same name.
    return tessaro::TimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
}

double SystemClock::MonotonicSeconds() {
    // Seconds from an unspecified epoch; only differences between readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t SystemClock::TimerReading() {
    // XORs the wall-clock and steady-clock tick counts into one number that changes as either
    // clock moves.
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::string PictureFiles::SaveNewPng(const Image&, const std::vector<PictureText>&,
                                     const std::function<std::string(int n)>&) {
    throw Failure("PNG files are not saved here");
}

namespace {

// Makes `folder` when it is missing and the folder it belongs in exists.
// Anything else is left for the save to fail on, with its reason.
void MakeMissingFolder(const std::string& folder) {
    struct stat status {};
    // Returns when the folder exists, or when stat fails for any reason other than its absence.
    if (folder.empty() || ::stat(folder.c_str(), &status) == 0 || errno != ENOENT) return;
    std::string parent = folder;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const std::size_t slash = parent.rfind('/');
    // Trailing slashes are dropped first, so "/home/u/Desktop/" gives the parent "/home/u"; a bare
    // name gives "." and a top-level folder "/". Only one level is ever made.
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    if (::stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    // A folder made meanwhile by someone else is as good.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw Failure("cannot make the folder " + folder + ": " + std::strerror(errno));
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/pic.bmp" gives "/"; a bare "pic.bmp" gives an empty string, which MakeMissingFolder
    // ignores.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string DiskPictureFiles::SaveBytes(const std::vector<std::uint8_t>& bytes,
                                        const std::function<std::string(int n)>& names) {
    // The folder made is that of the first candidate name.
    if (options_.makeMissingFolder) MakeMissingFolder(FolderOf(names(1)));
    return SaveUnderFreeName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), names,
                             options_.kind);
}

std::string DiskPictureFiles::SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) {
    return SaveBytes(EncodeBmp(picture), names);
}

std::string DiskPictureFiles::SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                                         const std::function<std::string(int n)>& names) {
    return SaveBytes(EncodePng(picture, texts), names);
}

}  // namespace tessaro
