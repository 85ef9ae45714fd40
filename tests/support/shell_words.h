// The words a shell makes of a line: what a user who pastes a printed
// command gets. Run through bash, which reads $'...' as zsh and ksh do.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tessaro::test {

// The words bash makes of `line`, read from `printf '%s\0' <line>`; a
// single "(...)" word when bash could not be run.
inline std::vector<std::string> ShellWordsOf(const std::string& line) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {"(no pipe)"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string script = "printf '%s\\0' " + line;
    char bash[] = "bash", dashC[] = "-c";
    char* argv[] = {bash, dashC, script.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "bash", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    if (spawned != 0) return {"(bash did not start)"};
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"(bash failed)"};
    std::vector<std::string> words;
    for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(out.substr(start, end - start));
    return words;
}

}  // namespace tessaro::test
