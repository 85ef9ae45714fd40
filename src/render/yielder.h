// Yielding to pending window events from inside long work. Dispatching
// events costs far more than a traced pixel, so the real dispatch runs at
// most once per interval; every other call only reads a monotonic clock.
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
            const auto now = std::chrono::steady_clock::now();
            if (now - last_ < interval_) return;
            last_ = now;
        }
        events_.ProcessEvents();
    }

private:
    EventPump& events_;
    std::chrono::nanoseconds interval_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tessaro
