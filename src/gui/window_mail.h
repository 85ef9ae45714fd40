// The way back from a worker thread to a window, for as long as the window
// lives: a call posted once the window is closed is dropped, a call still
// queued when the window is destroyed goes with it, and the window is not
// closed while a call is being posted. The window's owner and every worker
// hold it by shared_ptr; the owner closes it before the window goes.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>

namespace tessaro {

class WindowMail {
public:
    explicit WindowMail(QObject* window) : window_(window) {}
    // Runs call on the window's thread, from its event queue.
    void Post(std::function<void()> call) {
        const std::lock_guard lock(mutex_);
        if (window_ != nullptr) QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
    }
    void Close() {
        const std::lock_guard lock(mutex_);
        window_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* window_;
};

}  // namespace tessaro
