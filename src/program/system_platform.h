// The parts of the platform that need no window toolkit: the system clock
// and picture files on disk.
#pragma once

#include "render/platform.h"

namespace tessaro {

class SystemClock : public Clock {
public:
    DayFraction TimeOfDay() override;
    double MonotonicSeconds() override;
    std::uint64_t TimerReading() override;
};

class DiskPictureFiles : public PictureFiles {
public:
    // Written once to a file without a name and then linked under the first
    // free name: an existing file is never replaced and no partial file is
    // ever visible.
    std::string SaveNewBmp(const Image& picture, const std::function<std::string(int n)>& names) override;
    std::string SaveNewPng(const Image& picture, const std::vector<PictureText>& texts,
                           const std::function<std::string(int n)>& names) override;
};

}  // namespace tessaro
