// Yielding to pending window events from inside long work. Dispatching
// events costs far more than a traced pixel, so the real dispatch runs at
// most once per interval.
//
// Every handler that can change what a picture is drawn from (the scene,
// the view, the switches, the cancel flag) runs inside a dispatch. So the
// render job, which asks Due() instead of yielding at each of its steps,
// re-reads that state only after a dispatch.
#pragma once

#include <chrono>
#include <functional>

#include "render/platform.h"

namespace tessaro {

class Yielder {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // An interval of zero dispatches at every yield (the tests use that).
    // `now` reads the clock the interval is measured on; empty: the steady
    // clock.
    explicit Yielder(EventPump& events, std::chrono::nanoseconds interval = std::chrono::milliseconds(5),
                     std::function<TimePoint()> now = {})
        : events_(events), interval_(interval), now_(std::move(now)) {}

    // True when a yield now would dispatch: the interval has passed since the
    // last dispatch.
    bool Due() {
        if (interval_.count() == 0) return true;
        return Now() - last_ >= interval_;
    }

    // Dispatches the pending events now.
    void Dispatch() {
        if (interval_.count() != 0) last_ = Now();
        events_.ProcessEvents();
    }

    // Dispatches when due; true when it did.
    bool Yield() {
        if (!Due()) return false;
        Dispatch();
        return true;
    }

private:
    TimePoint Now() const { return now_ ? now_() : std::chrono::steady_clock::now(); }

    EventPump& events_;
    std::chrono::nanoseconds interval_;
    std::function<TimePoint()> now_;
    TimePoint last_{};
};

}  // namespace tessaro
