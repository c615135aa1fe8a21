// Running the windowed player as a separate program on a virtual X server: child processes, the
// server itself, and waiting for lines of the player's output.
#pragma once

#include "tests/support/file_bytes.h"
#include "tests/support/wait_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace larch::testing {

// A child process, ended (SIGTERM, then reaped) when the object goes unless it ended first.
class WindowTestChild {
public:
    // argv[0] is looked up in PATH; `extraEnvironment` entries ("NAME=value") come before the
    // inherited ones, so they win. Output goes to `outputPath` (errors to the same name with
    // ".err"), or nowhere when it is empty. Descriptors without FD_CLOEXEC are inherited.
    static std::optional<WindowTestChild> start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& extraEnvironment,
                                                const std::string& outputPath) {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const std::string& entry : extraEnvironment) env.push_back(const_cast<char*>(entry.c_str()));
        for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string sink = outputPath.empty() ? "/dev/null" : outputPath;
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (outputPath.empty() ? sink : outputPath + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) return std::nullopt;
        return WindowTestChild(pid);
    }

    WindowTestChild(WindowTestChild&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    WindowTestChild(const WindowTestChild&) = delete;
    WindowTestChild& operator=(const WindowTestChild&) = delete;
    WindowTestChild& operator=(WindowTestChild&&) = delete;
    ~WindowTestChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        wait();
    }

    // Waits for the end; the exit status, or -1 when it did not exit normally.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Ends it at once (SIGKILL, which no handler delays) and reaps it.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        wait();
    }

    // Waits for the end as wait() does, for `limit` at most: nothing when it is still running then
    // (it is ended when the object goes).
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended < 0 && errno != EINTR) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    explicit WindowTestChild(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

inline std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t colon = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, colon - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = colon + 1;
    }
    return {};
}

// Runs a program to its end; its exit status.
inline int runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    std::optional<WindowTestChild> child = WindowTestChild::start(argv, environment, "");
    return child ? child->wait() : -1;
}

// Reads the file until it holds `line` as a whole line or the deadline passes.
inline bool waitForLine(const std::filesystem::path& file, const std::string& line, std::chrono::milliseconds limit = kPumpTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = "\n" + readFileBytes(file);
        if (text.find("\n" + line + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// An Xvfb server on a display it picks itself; `display` is "DISPLAY=:N", empty when none started.
class VirtualDisplay {
public:
    // Fails the test when the server does not start.
    void start() {
        const std::string xvfb = findProgram("Xvfb");
        ASSERT_FALSE(xvfb.empty());
        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::optional<WindowTestChild> server = WindowTestChild::start(
            {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {}, "");
        ::close(fds[1]);
        ASSERT_TRUE(server);
        server_.emplace(std::move(*server));
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb named no display";
        display = "DISPLAY=:" + number;
    }

    // Ends the server (and with it every client's connection) and waits until it is gone.
    void stop() { server_.reset(); }

    std::string display;

private:
    std::optional<WindowTestChild> server_;
};

}  // namespace larch::testing
