#include "render/worker_threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/picture.h"
#include "scene/build_scene.h"
#include "scene/random_source.h"

namespace tessaro {
namespace {

// A user id no process on the machine runs as, so that its process count
// is the forked child's own.
constexpr uid_t FreshUser = 47110815;

// Runs check() in a child process that may start at most `tasks` tasks, itself
// included, and returns what it wrote, or why the limit could not be set.
// As root the child becomes a fresh user (root's own limit is not enforced);
// otherwise the limit counts every task of the user, so only a limit of one
// is sure to leave no thread to start.
template <typename Check>
std::string UnderTaskLimit(rlim_t tasks, Check check) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const rlimit limit{tasks, tasks};
        std::string result;
        if (::setrlimit(RLIMIT_NPROC, &limit) != 0) result = "setrlimit failed";
        else if (::geteuid() == 0 && ::setresuid(FreshUser, FreshUser, FreshUser) != 0) result = "setresuid failed";
        else result = check();
        (void)!::write(pipeEnds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) result += " (the child died of signal " + std::to_string(WTERMSIG(status)) + ")";
    return result;
}

// ThreadSanitizer may start threads of its own in the child, which count
// against its limit: only the limit that lets none start is tried under it.
#if defined(__SANITIZE_THREAD__)
constexpr bool SanitizerThreads = true;
#else
constexpr bool SanitizerThreads = false;
#endif

// Eight threads asked for where the system has fewer: those that start do
// the work, the picture is the one a single thread draws, and the owner
// learns how many there are. Before, the helpers already started were left
// joinable when a start failed, which aborts the process.
TEST(WorkerThreads, FewerStartWhenTheSystemIsShortOfThreads) {
    struct Case {
        rlim_t tasks;
        int started;  // the calling thread included
    };
    const bool root = ::geteuid() == 0;
    for (const Case c : {Case{1, 1}, Case{3, 3}}) {
        if (c.tasks > 1 && !root) {
            std::printf("a limit of %d tasks is run only as root, where the child can be a fresh user\n",
                        static_cast<int>(c.tasks));
            continue;
        }
        if (c.tasks > 1 && SanitizerThreads) {
            std::printf("a limit of %d tasks is left out under ThreadSanitizer\n", static_cast<int>(c.tasks));
            continue;
        }
        const std::string result = UnderTaskLimit(c.tasks, [] {
            std::atomic<int> loops{0};
            std::string out;
            {
                WorkerThreads workers(8, [&loops](std::stop_token stop) {
                    ++loops;
                    while (!stop.stop_requested()) std::this_thread::yield();
                });
                out += "count " + std::to_string(workers.Count()) + " of " + std::to_string(workers.Asked());
            }
            out += ", loops " + std::to_string(loops.load() + 1);

            RandomSource random;
            random.NextRandom(-4711.0f);
            Scene scene;
            BuildScene(SceneParameters(), random, scene);
            const ViewBasis view = SetUpView(ViewParameters(), 40, RenderSettings{1, 95, 0});
            const WalkLayout layout = LayoutFor(40, 30, 1);
            const bool same = RenderPicture(scene, view, ObjectSwitches{}, layout, 8) ==
                              RenderPicture(scene, view, ObjectSwitches{}, layout, 1);
            return out + (same ? ", same picture" : ", another picture");
        });
        const std::string started = std::to_string(c.started);
        EXPECT_EQ(result, "count " + started + " of 8, loops " + started + ", same picture") << c.tasks << " tasks";
    }
}

// Under a mask of one processor (taskset -c N) one thread is started by
// default, not one per processor of the machine. The mask is the calling
// thread's, which the helpers it starts inherit: set on a thread of the
// test's own, it leaves the other tests alone.
TEST(WorkerThreads, DefaultFollowsTheAffinityMask) {
    cpu_set_t mask;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    std::string result;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) != 0) {
            result = "sched_setaffinity failed";
            return;
        }
        const WorkerThreads workers(0, [](std::stop_token) {});
        result = "default " + std::to_string(DefaultThreadCount()) + ", asked " + std::to_string(workers.Asked()) +
                 ", started " + std::to_string(workers.Count());
    }).join();
    EXPECT_EQ(result, "default 1, asked 1, started 1");
}

TEST(WorkerThreads, JoinStopsTheLoops) {
    std::atomic<int> ended{0};
    WorkerThreads workers(4, [&ended](std::stop_token stop) {
        while (!stop.stop_requested()) std::this_thread::yield();
        ++ended;
    });
    EXPECT_EQ(workers.Count(), 4);
    EXPECT_EQ(workers.Asked(), 4);
    workers.Join();
    EXPECT_EQ(ended.load(), 3);
}

}  // namespace
}  // namespace tessaro
