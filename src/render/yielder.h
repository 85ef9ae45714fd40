// Yielding to pending window events from inside long work. Dispatching
// events costs far more than a traced pixel, so the real dispatch runs at
// most once per interval. Reading the clock costs a few percent of a pixel
// too, so it is read only at every 32nd call; a call is a pixel or a block,
// so the clock is still read many times per interval.
#pragma once

#include <chrono>

#include "render/platform.h"

namespace tessaro {

class Yielder {
public:
    // An interval of zero dispatches at every call (the tests use that).
    explicit Yielder(EventPump& events, std::chrono::nanoseconds interval = std::chrono::milliseconds(5))
        : events_(events), interval_(interval) {}

    void Yield() {
        if (interval_.count() != 0) {
            if (--countdown_ > 0) return;
            countdown_ = CallsPerClockReading;
            const auto now = std::chrono::steady_clock::now();
            if (now - last_ < interval_) return;
            last_ = now;
        }
        events_.ProcessEvents();
    }

private:
    static constexpr int CallsPerClockReading = 32;

    EventPump& events_;
    int countdown_ = 1;
    std::chrono::nanoseconds interval_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tessaro
