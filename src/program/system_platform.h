// The parts of the platform that need no window toolkit: the system clock,
// picture files on disk and the user's folders.
#pragma once

#include <string>
#include <string_view>

#include "render/file_save.h"
#include "render/platform.h"

namespace tessaro {

// A base folder of the user's files as the XDG variable `variable` names it
// ("XDG_DATA_HOME"): its value when that is an absolute path (a relative one
// is invalid and is ignored), else `underHome` in $HOME (".local/share").
std::string XdgFolder(const char* variable, std::string_view underHome);

class SystemClock : public Clock {
public:
    DayFraction TimeOfDay() override;
    double MonotonicSeconds() override;
    std::uint64_t TimerReading() override;
};

class DiskPictureFiles : public PictureFiles {
public:
    struct Options {
        // A missing folder is made when the folder it belongs in exists, as
        // the user's desktop folder is meant to exist.
        bool makeMissingFolder = false;
        // How a file is made while it is written; Named stands for file
        // systems without unnamed files.
        PendingFile::Kind kind = PendingFile::Kind::Unnamed;
    };

    DiskPictureFiles() = default;
    explicit DiskPictureFiles(const Options& options) : options_(options) {}

    // Written once to a file without a name and then linked under the first
    // free name: an existing file is never replaced and no partial file is
    // ever visible.
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override;
    std::string SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                           const std::function<std::string(int n)>& names) override;

private:
    std::string SaveBytes(const std::vector<std::uint8_t>& bytes, const std::function<std::string(int n)>& names);

    Options options_;
};

}  // namespace tessaro
