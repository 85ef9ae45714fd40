// Rows handed out one at a time from a shared counter, so fast and slow rows
// balance out across the threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "render/worker_threads.h"

namespace tessaro {

template <typename RowFunction>
void ForEachRow(int rows, int threads, RowFunction rowFunction) {
    if (threads < 1) threads = DefaultThreadCount();
    threads = std::max(1, std::min(threads, rows));
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            for (int y = next++; y < rows; y = next++) rowFunction(y);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = rows;
        }
    };
    WorkerThreads helpers(threads, [&work](std::stop_token) { work(); });
    work();
    helpers.Join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tessaro
