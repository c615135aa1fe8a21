// Starts a program with one argument, without a shell (posix_spawnp), and reaps what it started.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class ProcessLauncher {
public:
    // `program` is looked up on PATH unless it holds a '/'.
    explicit ProcessLauncher(std::string program);
    // Reaps the children that have ended; the rest are left to run.
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // Runs `program argument` with the argument as one argv entry, never through a shell. False
    // when the argument holds a NUL byte or the program could not be started. Does not wait.
    bool launch(std::string_view argument);
    // Waits for every child started so far; answers how many ended with status 0.
    int waitAll();

private:
    void reapEnded();

    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace platform
