// The threads that trace beside the calling thread. The row-ahead tracer
// keeps them for its whole life; a whole picture traced at once
// (RenderPicture) keeps them for that picture. Either way the calling thread
// counts as one of the threads.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace tessaro {

// One thread per core, at least one.
int DefaultThreadCount();

class WorkerThreads {
public:
    // Starts threads - 1 helpers, each running loop() until it returns.
    // threads < 1 means one per core.
    WorkerThreads(int threads, const std::function<void()>& loop);
    // Joins the helpers that are still running.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Waits until every helper has returned from its loop; the owner has
    // told the loops to end.
    void Join();
    // The helpers and the calling thread.
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }

private:
    std::vector<std::thread> helpers_;
};

}  // namespace tessaro
