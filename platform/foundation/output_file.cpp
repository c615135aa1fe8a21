// Writing a tool's output file: a new file beside the old one renamed into place, or a device or
// pipe written as it is.
#include "platform/foundation/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

bool outputFailed(std::string* error, const std::string& path, int code) {
    if (error) *error = path + ": " + std::strerror(code);
    return false;
}

// 0, or why the bytes could not all be written.
int outputWriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// A device, a pipe or a link to nowhere is written as a shell's redirection writes it, and never
// removed: it is not the tool's. Opened without waiting, so a pipe with no reader is an error.
bool outputWriteInPlace(const std::string& path, std::string_view bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return outputFailed(error, path, errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int code = outputWriteAll(fd, bytes);
    if (::close(fd) != 0 && code == 0) code = errno;
    return code == 0 || outputFailed(error, path, code);
}

// A name beside `target` that fits a folder entry however long the target's own name is: the
// start of that name (whole characters), then this process and a count.
std::string outputTemporaryName(const std::string& target, unsigned count) {
    constexpr size_t kKeptBytes = 32;
    const size_t slash = target.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t end = std::min(target.size(), start + kKeptBytes);
    while (end > start && end < target.size() && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80) --end;
    return target.substr(0, end) + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(count);
}

// The bytes go to a file of a new name beside `target`, renamed over it once whole: over the
// regular file `old` describes (whose mode it takes), or over nothing when `old` is null. On any
// failure that new file is removed and `target` is as it was.
bool outputReplaceWhole(const std::string& shown, const std::string& target, std::string_view bytes,
                        const struct stat* old, std::string* error) {
    static std::atomic<unsigned> made{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 64; ++attempt) {
        temporary = outputTemporaryName(target, made++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return outputFailed(error, shown, errno);
    }
    if (fd < 0) return outputFailed(error, shown, EEXIST);
    int code = outputWriteAll(fd, bytes);
    if (code == 0 && old && ::fchmod(fd, old->st_mode & 07777) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0) {
        // Something that appeared at an empty path meanwhile is not replaced.
        int renamed = old ? ::rename(temporary.c_str(), target.c_str())
                          : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && !old && errno == EINVAL) renamed = ::rename(temporary.c_str(), target.c_str());
        if (renamed != 0) code = errno;
    }
    if (code == 0) return true;
    ::unlink(temporary.c_str());
    return outputFailed(error, shown, code);
}

}  // namespace

bool writeOutputFile(const std::string& path, std::string_view bytes, std::string* error) {
    struct stat found{};
    if (::stat(path.c_str(), &found) == 0) {
        if (!S_ISREG(found.st_mode)) return outputWriteInPlace(path, bytes, error);
        // Through a link the file it names is replaced; the link stays.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (!real) return outputFailed(error, path, errno);
        return outputReplaceWhole(path, real.get(), bytes, &found, error);
    }
    if (errno != ENOENT) return outputFailed(error, path, errno);
    struct stat link{};
    if (::lstat(path.c_str(), &link) == 0) return outputWriteInPlace(path, bytes, error);
    return outputReplaceWhole(path, path, bytes, nullptr, error);
}

}  // namespace platform
