// A fixed set of worker threads that run one batch of numbered work items at
// a time, the calling thread working along. Cheaper than starting threads
// for every batch when batches are small and many (a block row at a time).
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro {

class WorkerPool {
public:
    // threads < 1: one per core. The pool starts threads - 1 workers.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls work(i) for every i in [0, items), each exactly once, spread over
    // the workers and the calling thread; returns when all are done. The
    // first exception thrown by an item is thrown again here.
    void Run(int items, const std::function<void(int)>& work);

private:
    void WorkerLoop();
    // Takes and runs items of the current batch until none is left.
    void Drain(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* work_ = nullptr;
    int items_ = 0;
    int next_ = 0;
    int running_ = 0;  // items taken but not finished
    std::exception_ptr failure_;
    unsigned batch_ = 0;
    bool stopping_ = false;
};

}  // namespace tessaro
