#include "render/worker_threads.h"

namespace tessaro {

int DefaultThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

WorkerThreads::WorkerThreads(int threads, const std::function<void()>& loop) {
    if (threads < 1) threads = DefaultThreadCount();
    helpers_.reserve(static_cast<std::size_t>(threads - 1));
    for (int i = 1; i < threads; ++i) helpers_.emplace_back(loop);
}

WorkerThreads::~WorkerThreads() { Join(); }

void WorkerThreads::Join() {
    for (std::thread& helper : helpers_)
        if (helper.joinable()) helper.join();
}

}  // namespace tessaro
