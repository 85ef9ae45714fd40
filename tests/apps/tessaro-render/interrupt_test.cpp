/*
 * Forks a child that points stderr at a pipe, installs the interrupt handlers, writes a partial
 * progress line, marks that line open, writes into a named pending file and then signals itself.
 * The parent reads everything the child wrote and collects its wait status. For each of SIGINT,
 * SIGTERM and SIGHUP, the test checks three things: the folder is left empty, the progress line
 * ends with exactly one newline, and the child dies of that signal rather than through its
 * _exit(0).
 */
#include "interrupt.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "render/file_save.h"
#include "support/save_fixture.h"

namespace tessaro::test {
namespace {

struct Ending {
    int status = 0;
    std::string stderrText;
};

// A child that installs the renderer's handlers, opens a progress line,
// starts a save whose temporary has a name, and is sent `signal` mid-write.
Ending InterruptDuringSave(const std::string& folder, int signal) {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        InstallInterruptHandlers();
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\r[####      ]  40%", 18);
        // Only once the line is marked open is the handler expected to end it, so the expected
        // stderr is these 18 bytes plus one newline.
        SetProgressLineOpen(true);
        PendingFile file(folder, folder + "/picture.bmp", PendingFile::Kind::Named);
        file.Write("half a picture");
        ::kill(::getpid(), signal);
        ::_exit(0);
    }
    ::close(pipe[1]);
    Ending ending;
    char buffer[64];
    // The loop stops at end of file, which comes only once every write end is closed. The parent
    // closed its copy first, so the read ends when the child dies.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) ending.stderrText.append(buffer, n);
    ::close(pipe[0]);
    ::waitpid(child, &ending.status, 0);
    return ending;
}

class InterruptTest : public SaveTest, public testing::WithParamInterface<int> {};

TEST_P(InterruptTest, RemovesTheTemporaryEndsTheLineAndDiesOfTheSignal) {
    const Ending ending = InterruptDuringSave(folder_.string(), GetParam());
    // The temporary must be gone, not left half written in the folder.
    EXPECT_TRUE(Names().empty());
    ASSERT_TRUE(WIFSIGNALED(ending.status));
    EXPECT_EQ(WTERMSIG(ending.status), GetParam());  // a shell shows 128 + the signal
    EXPECT_EQ(ending.stderrText, "\r[####      ]  40%\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names each instance by the signal's abbreviation, such as INT, so
                             // the test names stay readable.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace tessaro::test
