// Running a program with its two output streams read through pipes until both close.
#include "tests/support/program_run.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>

// Starts a program with its output streams on two pipes, collects both until they close, then
// waits for the exit status. Reading comes before waiting, since a child blocked on a full pipe
// would never exit.
extern char** environ;

namespace larch::testing {
namespace {

// Both ends close on exec, so no other child holds them open.
bool openPipe(std::array<int, 2>& ends) { return ::pipe2(ends.data(), O_CLOEXEC) == 0; }

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      const std::filesystem::path& workingFolder) {
    ProgramRun run;
    if (argv.empty()) return run;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    // The caller's entries go before the inherited ones, so a lookup that takes the first match
    // finds the caller's value.
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
    env.push_back(nullptr);

    std::array<int, 2> out{-1, -1}, err{-1, -1};
    // Ends still at -1 were never opened, and the clean-up skips them.
    if (!openPipe(out) || !openPipe(err)) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not inherit close-on-exec, so the stream stays open in the program while
    // the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    // The parent's write ends are closed by now; otherwise the reads would never see the end of
    // the streams.
    std::array<pollfd, 2> reads{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
    std::array<std::string*, 2> into{&run.out, &run.err};
    int open = 2;
    while (started == 0 && open > 0) {
        if (::poll(reads.data(), reads.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < reads.size(); ++i) {
            // Tests for any event, not just POLLIN, because a closed pipe may report only a
            // hang-up.
            if (reads[i].fd < 0 || reads[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(reads[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll skips negative descriptors, so the finished stream drops out while the
                // other goes on.
                reads[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (started != 0) return run;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code of 3 gives 3; death by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace larch::testing
