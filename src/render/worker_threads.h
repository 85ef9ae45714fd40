// The threads that trace beside the calling thread. The row-ahead tracer
// keeps them for its whole life; a whole picture traced at once
// (RenderPicture) keeps them for that picture. Either way the calling thread
// counts as one of the threads.
//
// A system short of threads (a process limit, too little memory for a
// stack) starts fewer helpers than asked for, perhaps none: the work is then
// done by those that started and the calling thread, and since the pictures
// are the same on any number of threads, nothing but the time changes.
// Count() and Asked() let the owner say so.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace tessaro {

// One thread per processor the process may use: those its affinity mask
// lets the calling thread run on (taskset), no more than the CPU quota of
// its control groups grants (cpu.max; rounded up), at least one.
int DefaultThreadCount();

class WorkerThreads {
public:
    // Starts up to threads - 1 helpers, each running loop(stop) until it
    // returns; stop.stop_requested() turns true once the owner stops them.
    // threads < 1 means DefaultThreadCount(). The first helper that cannot start
    // ends the starting, and the helpers started so far keep their work.
    WorkerThreads(int threads, const std::function<void(std::stop_token)>& loop);
    // Stops and joins the helpers that are still running.
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Asks every helper's loop to end, and waits until each has returned.
    // A loop that ignores its stop token is waited for until it ends.
    void Join();
    // The helpers that started and the calling thread.
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }
    // The threads asked for, the calling thread included.
    int Asked() const { return asked_; }

private:
    int asked_ = 1;
    std::vector<std::jthread> helpers_;
};

}  // namespace tessaro
