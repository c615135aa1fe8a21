// posix_spawnp with an argv of two entries; children are reaped on later calls so none linger.
#include "platform/foundation/process_launcher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

// Starts a program with one argument and remembers the child's id until its exit status is
// collected. Launching and destruction collect without blocking; waitAll blocks until the
// remaining children end.
extern char** environ;

namespace platform {

ProcessLauncher::ProcessLauncher(std::string program) : program_(std::move(program)) {}

ProcessLauncher::~ProcessLauncher() { reapEnded(); }

bool ProcessLauncher::launch(std::string_view argument) {
    reapEnded();
    // A C string ends at its first NUL, so such an argument would reach the program cut short.
    if (argument.find('\0') != std::string_view::npos || program_.empty()) return false;
    std::string program = program_;
    std::string value(argument);
    char* argv[] = {program.data(), value.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    children_.push_back(child);
    return true;
}

int ProcessLauncher::waitAll() {
    int succeeded = 0;
    // Counts just the children still held; one that an earlier launch already reaped is not among
    // them.
    for (const pid_t child : children_) {
        int status = 0;
        pid_t done = 0;
        do {
            done = ::waitpid(child, &status, 0);
        } while (done < 0 && errno == EINTR);
        if (done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) ++succeeded;
    }
    children_.clear();
    return succeeded;
}

void ProcessLauncher::reapEnded() {
    std::erase_if(children_, [](pid_t child) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so its id is dropped too.
        return done == child || (done < 0 && errno == ECHILD);
    });
}

}  // namespace platform
