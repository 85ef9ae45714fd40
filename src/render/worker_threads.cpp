#include "render/worker_threads.h"

#include <new>
#include <system_error>

#include "render/process_limits.h"

namespace tessaro {

int DefaultThreadCount() {
    const std::optional<int> quota =
        ControlGroupProcessors(ReadSmallFile("/proc/self/cgroup").value_or(""), "/sys/fs/cgroup", ReadSmallFile);
    return ThreadsGranted(AffinityProcessors(), std::thread::hardware_concurrency(), quota);
}

WorkerThreads::WorkerThreads(int threads, const std::function<void(std::stop_token)>& loop)
    : asked_(threads < 1 ? DefaultThreadCount() : threads) {
    try {
        helpers_.reserve(static_cast<std::size_t>(asked_ - 1));
        for (int i = 1; i < asked_; ++i) helpers_.emplace_back(loop);
    } catch (const std::system_error&) {
        // No thread to be had (EAGAIN): the ones that started do the work.
    } catch (const std::bad_alloc&) {
        // No memory for another thread's state: the same.
    }
}

WorkerThreads::~WorkerThreads() { Join(); }

void WorkerThreads::Join() {
    for (std::jthread& helper : helpers_) helper.request_stop();
    for (std::jthread& helper : helpers_)
        if (helper.joinable()) helper.join();
}

}  // namespace tessaro
