// The parts of the platform that need no window toolkit: the system clock
// and picture files on disk.
#pragma once

#include "render/platform.h"

namespace tessaro {

class SystemClock : public Clock {
public:
    DayFraction TimeOfDay() override;
    std::uint64_t TimerReading() override;
};

class DiskPictureFiles : public PictureFiles {
public:
    // Written to a temporary file first and then linked under its name, which
    // fails when the name is taken: an existing file is never replaced and
    // no partial file is ever visible.
    bool SaveNewBmp(const Image& picture, const std::string& path) override;
};

}  // namespace tessaro
