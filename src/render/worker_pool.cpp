/*
 * Runs each batch by publishing the work, its item count and a new batch number under one mutex.
 * Workers wake on the changed number and, with the caller, take item numbers from a shared counter
 * until none are left. The caller then waits until no taken item is still running, clears the
 * borrowed work pointer and throws again the first failure.
 */
#include "render/worker_pool.h"

#include <utility>

#include "render/picture.h"

namespace tessaro {

WorkerPool::WorkerPool(int threads) {
    if (threads < 1) threads = DefaultThreadCount();
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Drain(std::unique_lock<std::mutex>& lock) {
    while (next_ < items_) {
        const int item = next_++;
        ++running_;
        const std::function<void(int)>& work = *work_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work(item);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        --running_;
        if (failure && !failure_) {
            failure_ = failure;
            next_ = items_;  // leave the rest of the batch
        }
    }
    if (running_ == 0) done_.notify_all();
}

void WorkerPool::WorkerLoop() {
    std::unique_lock lock(mutex_);
    // Remembering the batch number makes a spurious wakeup, or a batch already drained, wait
    // instead of draining again.
    unsigned seen = batch_;
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
        if (stopping_) return;
        seen = batch_;
        Drain(lock);
    }
}

void WorkerPool::Run(int items, const std::function<void(int)>& work) {
    std::unique_lock lock(mutex_);
    work_ = &work;
    items_ = items;
    next_ = 0;
    failure_ = nullptr;
    ++batch_;
    lock.unlock();
    wake_.notify_all();
    lock.lock();
    Drain(lock);
    // Waiting for running_ to reach zero keeps the caller's work alive while any worker still
    // calls it; a batch of zero items passes at once.
    done_.wait(lock, [&] { return next_ >= items_ && running_ == 0; });
    work_ = nullptr;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace tessaro
