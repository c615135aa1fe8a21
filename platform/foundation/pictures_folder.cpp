// The pictures folder from the environment or the XDG user-dirs tool, and picture files written
// into it with O_EXCL so that two saves never share a name.
#include "platform/foundation/pictures_folder.h"

#include "platform/foundation/app_folders.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// Finds the folder by asking the environment first and a child process second, with the home
// folder as the fallback, then writes each picture to a file created there. The child's output
// comes back through a pipe that is read to its end before the child is waited for. Small owner
// types close descriptors and free spawn actions on every return path. Failure at any step is
// reported as an empty string.
extern char** environ;

namespace platform {

namespace {

// A folder path is short; anything longer is not an answer we use.
constexpr size_t kPicturesToolAnswerCap = 4096;
// Names tried in one second before giving up.
constexpr int kPicturesNameAttempts = 1000;

// Sole owner of one descriptor, closed when the scope ends; -1 means it holds none.
class PicturesFd {
public:
    explicit PicturesFd(int fd = -1) : fd_(fd) {}
    ~PicturesFd() { reset(); }
    PicturesFd(const PicturesFd&) = delete;
    PicturesFd& operator=(const PicturesFd&) = delete;
    int get() const { return fd_; }
    // Gives the descriptor up unclosed, so that the caller can close it and see the result.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

class PicturesSpawnActions {
public:
    PicturesSpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~PicturesSpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    PicturesSpawnActions(const PicturesSpawnActions&) = delete;
    PicturesSpawnActions& operator=(const PicturesSpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// A lone "/" stays, and "/home/a//" becomes "/home/a", so two spellings of a folder compare equal.
std::string picturesTrimSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The first line of `xdg-user-dir PICTURES`, or empty when the tool is missing or fails.
std::string picturesAskXdgTool() {
    int fds[2];
    // With close-on-exec the child loses both pipe ends and keeps just the copy that dup2 makes on
    // its standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    PicturesFd readEnd(fds[0]);
    PicturesFd writeEnd(fds[1]);
    PicturesSpawnActions actions;
    ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char tool[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {tool, which, nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, tool, actions.get(), nullptr, argv, environ) != 0) return {};
    // The parent's write end must go before reading: while it is open, the read below never sees
    // the end of the pipe.
    writeEnd.reset();
    std::string answer;
    char chunk[512];
    for (;;) {
        const ssize_t got = ::read(readEnd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Past the cap the output is still read but dropped, so the child cannot block on a full
        // pipe and leave waitpid waiting.
        if (answer.size() < kPicturesToolAnswerCap) answer.append(chunk, static_cast<size_t>(got));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An answer that reached the cap may be cut short, so it is refused like a failed run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() >= kPicturesToolAnswerCap) return {};
    if (const size_t newline = answer.find('\n'); newline != std::string::npos) answer.resize(newline);
    return answer;
}

}  // namespace

std::string picturesFolder() {
    if (const char* dir = std::getenv("LARCH_PICTURES_DIR"); dir && *dir) return picturesTrimSlash(dir);
    const std::string home = picturesTrimSlash(homeFolder());
    std::string answer = picturesTrimSlash(picturesAskXdgTool());
    if (!answer.empty() && answer.front() == '/' && answer != home) return answer;
    return home + "/Pictures";
}

std::string savePicture(std::span<const uint8_t> bytes, std::string_view extension) {
    const std::string folder = picturesFolder();
    std::error_code error;
    // The error is not looked at here, since the directory check that follows decides.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return {};
    const std::string stem = folder + "/larch-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-";
    for (int n = 1; n <= kPicturesNameAttempts; ++n) {
        std::string path = stem + std::to_string(n);
        path.append(extension);
        PicturesFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (file.get() < 0) {
            // A taken name moves on to the next number; any other error, such as a missing
            // permission, would meet the other names too.
            if (errno == EEXIST) continue;
            return {};
        }
        size_t written = 0;
        // write may take fewer bytes than offered, so the loop continues from what was written.
        while (written < bytes.size()) {
            const ssize_t put = ::write(file.get(), bytes.data() + written, bytes.size() - written);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) break;
            written += static_cast<size_t>(put);
        }
        const bool complete = written == bytes.size();
        // A failed close can lose written data, so it fails the save too.
        const int closed = ::close(file.release());
        if (!complete || closed != 0) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

}  // namespace platform
