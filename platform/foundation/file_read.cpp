// Reading a whole file through the system's calls, whose errors are values.
#include "platform/foundation/file_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Reads a whole file into a string and turns each refusal into nullopt with an optional reason.
// The two public functions share readFile and differ in one flag, which opens without blocking and
// admits regular files alone. The type and the reported size are checked first, then the content
// is read in chunks under the same byte limit.
std::nullopt_t fileReadRefused(std::string* problem, std::string reason) {
    if (problem) *problem = std::move(reason);
    return std::nullopt;
}

// Closes the descriptor on each early return; copying is off because two owners would close the
// same number twice.
class FileReadDescriptor {
public:
    explicit FileReadDescriptor(int fd) : fd_(fd) {}
    ~FileReadDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReadDescriptor(const FileReadDescriptor&) = delete;
    FileReadDescriptor& operator=(const FileReadDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, std::string* problem, bool regularOnly) {
    // Opened without waiting: a pipe with no writer would hold the open for good.
    const FileReadDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0)));
    if (file.get() < 0) return fileReadRefused(problem, std::strerror(errno));
    struct stat info {};
    // Asked of the open descriptor, not the path, so the checks concern the very file that is read
    // even if the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) return fileReadRefused(problem, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fileReadRefused(problem, "is a folder");
    if (regularOnly && !S_ISREG(info.st_mode)) return fileReadRefused(problem, "is not a regular file");
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    // Spares reading a file already known to be too large. Other kinds, such as pipes, have no
    // dependable size here and are held to the limit in the loop.
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > maxBytes) return fileReadRefused(problem, tooLarge);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fileReadRefused(problem, std::strerror(errno));
        // End of file is the one successful way out; a file of exactly maxBytes passes.
        if (got == 0) return bytes;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return fileReadRefused(problem, tooLarge);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes, std::string* problem) {
    return readFile(path, maxBytes, problem, false);
}

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes, std::string* problem) {
    return readFile(path, maxBytes, problem, true);
}

}  // namespace platform
