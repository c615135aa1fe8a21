// File helpers on POSIX calls.
#include "engine/core/platform_files.h"

#include "platform/foundation/app_folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace larch {
namespace {

// Wraps POSIX and stdio calls so that failures come back as false, null, 0 or an empty buffer.
// Bundle queries prefix the resource folder and then use the same path functions as other files.
// Writing and appending share one routine that differs only in the fopen mode, and directory
// creation goes level by level through a helper that accepts a directory already there.
std::string platformBundleJoin(std::string_view relativePath) {
    std::string path = IOSPlatform::getBundleResourcePath();
    path += '/';
    path += relativePath;
    return path;
}

bool platformMakeOneDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // Another thread may have made it between the test and the mkdir.
    return errno == EEXIST && IOSPlatform::isDirectory(path);
}

bool platformWriteWholeFile(const std::string& path, const char* mode, const void* bytes,
                            size_t length) {
    FilePtr file = openFile(path.c_str(), mode);
    if (!file) return false;
    bool written = length == 0 || std::fwrite(bytes, 1, length, file.get()) == length;
    // Closing flushes buffered bytes and can fail, so its result counts too. It stands left of &&
    // so that the file is closed even after a short write, and release() keeps FileCloser from
    // closing it twice.
    return std::fclose(file.release()) == 0 && written;
}

}  // namespace

FilePtr openFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return FilePtr(std::fopen(path, mode));
}

namespace IOSPlatform {

std::string getBundleResourcePath() { return platform::AppFolders::defaultBundle(); }

DataBuffer readBundleFile(std::string_view relativePath) {
    return readFile(platformBundleJoin(relativePath));
}

bool bundleFileExists(std::string_view relativePath) {
    return isRegularFile(platformBundleJoin(relativePath));
}

bool bundleDirectoryExists(std::string_view relativePath) {
    return isDirectory(platformBundleJoin(relativePath));
}

DataBuffer readFile(const std::string& path) {
    DataBuffer buffer;
    FilePtr file = openFile(path.c_str(), "rb");
    if (!file) return buffer;
    struct stat info {};
    // Asking the open descriptor, not the path, gives the size of the very file being read, even
    // if the path is renamed meanwhile.
    if (::fstat(::fileno(file.get()), &info) != 0 || info.st_size < 0) return buffer;
    const size_t size = static_cast<size_t>(info.st_size);
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    if (!block) return buffer;
    const size_t read = size ? std::fread(block, 1, size, file.get()) : 0;
    block[read] = 0;
    // The size passed on is what fread delivered, which is less than st_size if the file shrank or
    // a read failed.
    buffer.adopt(block, read);
    return buffer;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool isAbsolutePathCString(const char* path) { return path && path[0] == '/'; }

bool writeFile(const std::string& path, const void* bytes, size_t length) {
    if (!bytes && length != 0) return false;
    return platformWriteWholeFile(path, "wb", bytes, length);
}

bool appendFile(const std::string& path, const void* bytes, size_t length) {
    if (path.empty() || (!bytes && length != 0) || !isAbsolutePath(path)) return false;
    return platformWriteWholeFile(path, "a+", bytes, length);
}

// On POSIX, std::remove also deletes an empty directory.
bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

// LOCK_NB makes a lock held elsewhere an immediate false instead of a wait.
bool holdWhileOpen(std::FILE* file) { return file && ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0; }

bool removeUnlessHeld(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Removed while locked, so that no writer can take it in between.
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && std::remove(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

bool renameFile(const std::string& from, const std::string& to) {
    // An existing file at the destination is replaced in one step.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool makeDirectories(const std::string& path) {
    if (isDirectory(path)) return true;
    std::string dir = path;
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    const size_t n = dir.size();
    size_t p = n;
    // Walk back to the deepest ancestor that exists (or the root).
    for (;;) {
        // Only an empty path gets here with p at 0; the test keeps p - 1 from wrapping around.
        if (p == 0) return false;
        const size_t slash = dir.rfind('/', p - 1);
        // A relative path with no existing ancestor ends here, before anything is created.
        if (slash == std::string::npos) return false;
        if (slash == 0 || isDirectory(dir.substr(0, slash))) break;
        p = slash;
    }
    // Create forward, one level per slash.
    while (p < n) {
        // For "/a/b/c" with only "/a" present, the walk back stops at p = 4, this makes "/a/b", p
        // moves to 6 and the loop ends; the last call makes "/a/b/c".
        if (!platformMakeOneDirectory(dir.substr(0, p))) return false;
        const size_t next = dir.find('/', p + 1);
        p = next == std::string::npos ? n : next;
    }
    return platformMakeOneDirectory(dir);
}

bool makeParentDirectories(const std::string& filePath) {
    if (filePath.empty()) return false;
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    // A trailing slash belongs to the last name: "/a/b/" moves back to index 2, so only "/a" is
    // made.
    if (slash == filePath.size() - 1) {
        slash = filePath.rfind('/', slash - 1);
        if (slash == std::string::npos || slash == 0) return true;
    }
    return makeDirectories(filePath.substr(0, slash));
}

int64_t getModificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.st_mtime);
}

}  // namespace IOSPlatform
}  // namespace larch
