// Script path classification and the path operations of the script file-system API.
#include "engine/services/fs/fs_path.h"

#include "engine/core/url.h"

#include "engine/core/logger.h"
#include "engine/services/fs/file_system.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace larch {
namespace {

// Turns script text into an FsPath, whose constructor settles the area and the disk path once, so
// that later calls only branch on kind. Package paths are answered from the mounted archives,
// while the user, cache and tmp areas go to the disk through diskPath. toDiskPath joins the two
// worlds: it parses a path and, for a package entry, has extractPackageEntry copy it out of the
// archive, creating parent folders on the way.
bool fsEndsWithJs(std::string_view path) { return path.size() >= 3 && path.substr(path.size() - 3) == ".js"; }

FsStat fsStatFromSystem(const struct stat& st, bool isDirectory) {
    FsStat result;
    result.mode = st.st_mode;
    result.size = st.st_size;
    result.lastAccessedTime = st.st_atime;
    result.lastModifiedTime = st.st_mtime;
    result.isDirectory = isDirectory;
    return result;
}

// Lets unique_ptr close the directory handle on each early return of removePath.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

// kind starts as kInvalid and each early return leaves it so, with diskPath still holding the raw
// text; callers must look at kind before they use diskPath.
FsPath::FsPath(std::string_view text) : scriptPath(text), diskPath(text) {
    // The system calls take C strings and would stop at the NUL, acting on a shorter path than the
    // one checked.
    if (text.find('\0') != std::string_view::npos) return;
    if (text.starts_with(kUserScheme)) {
        std::string_view rest = text.substr(kUserScheme.size());
        rest = rest.substr(0, rest.find('#'));
        rest = rest.substr(0, rest.find('?'));
        size_t slash = rest.find('/');
        std::string host(rest.substr(0, slash));
        // ".." never climbs above the area: "user://user/../../x" is the user root's x.
        std::string path = slash == std::string_view::npos ? std::string() : removeDotSegments(rest.substr(slash + 1));
        // Area names match in either case; the cast is needed because tolower is undefined for
        // negative values other than EOF.
        for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string* root = nullptr;
        if (host == "user") {
            kind = kUser;
            root = &FileSystem::userRoot();
        } else if (host == "cache") {
            kind = kCache;
            root = &FileSystem::cacheRoot();
        } else if (host == "tmp") {
            kind = kTmp;
            root = &FileSystem::tmpRoot();
        } else {
            return;
        }
        // No separator is added here and the slash after the host was dropped, so the root has to
        // bring its own trailing '/'.
        diskPath = root->empty() ? std::string() : *root + path;
        return;
    }
    if (text.find("://") != std::string_view::npos) return;
    if (!text.empty() && (text.front() == '.' || text.front() == ':')) return;
    if (hasParentSegment(text)) return;
    kind = kPackage;
    // One leading slash is dropped, so "/img/a.png" and "img/a.png" name the same archive entry.
    if (!text.empty() && text.front() == '/') scriptPath.erase(0, 1);
    const std::string& root = FileSystem::packageRoot();
    diskPath = root.empty() ? std::string() : root + scriptPath;
}

bool FsPath::isFile() const {
    if (kind == kInvalid) return false;
    if (kind == kPackage) return FileSystem::isInArchive(scriptPath);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as a file; the leading :: is
    // needed because the member stat hides the system call.
    return !diskPath.empty() && ::stat(diskPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FsPath::isDirectory() const {
    if (!isWritableArea() || diskPath.empty()) return false;
    struct stat st;
    return ::stat(diskPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FsPath::isAreaRoot() const {
    if (!isWritableArea() || diskPath.empty()) return false;
    const std::string& root = kind == kUser ? FileSystem::userRoot() : kind == kCache ? FileSystem::cacheRoot()
                                                                                       : FileSystem::tmpRoot();
    auto withoutTrailingSlashes = [](std::string_view path) {
        while (!path.empty() && path.back() == '/') path.remove_suffix(1);
        return path;
    };
    return withoutTrailingSlashes(diskPath) == withoutTrailingSlashes(root);
}

std::optional<FsReadBytes> FsPath::read(bool binary) const {
    if (kind == kInvalid) return std::nullopt;
    FsReadBytes result;
    if (kind == kPackage) {
        auto bytes = FileSystem::readFromArchives(scriptPath, result.hold);
        if (!bytes) return std::nullopt;
        result.bytes = std::move(*bytes);
    } else if (!diskPath.empty()) {
        result.bytes = FileSystem::readFile(diskPath, binary, nullptr);
    }
    return result;
}

std::optional<FsStat> FsPath::stat() const {
    if (fsEndsWithJs(scriptPath)) return std::nullopt;
    if (isFile()) {
        if (kind == kPackage) {
            // A damaged entry behind an intact index reads as absent, so it has no stat either.
            std::optional<ZipEntryStat> entry = FileSystem::getReadableEntryInfo(scriptPath);
            if (!entry) return std::nullopt;
            FsStat result;
            result.mode = 33152;
            result.size = static_cast<int64_t>(entry->size);
            result.lastAccessedTime = entry->dosDateTime;
            result.lastModifiedTime = entry->dosDateTime;
            return result;
        }
        struct stat st;
        // isFile gives only a yes or no, so the file is examined again, and it may have gone in
        // between.
        if (::stat(diskPath.c_str(), &st) != 0) return std::nullopt;
        return fsStatFromSystem(st, false);
    }
    if (isDirectory()) {
        struct stat st;
        if (::stat(diskPath.c_str(), &st) != 0) return std::nullopt;
        return fsStatFromSystem(st, true);
    }
    return std::nullopt;
}

std::string containingDirectory(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash + 1 == path.size()) {
        // For "/" there is nothing before the slash, and slash - 1 would wrap round to npos.
        // "a/b/" goes on to the slash at 1 and gives "a".
        if (slash == 0) return {};
        slash = path.rfind('/', slash - 1);
        if (slash == std::string_view::npos) return {};
    }
    return std::string(path.substr(0, slash));
}

bool makeParentDirectories(std::string_view path) {
    std::string dir = containingDirectory(path);
    if (FileSystem::makeDirectories(dir)) return true;
    LARCH_LOGE("mkdir [%s] failed", dir.c_str());
    return false;
}

bool removePath(const std::string& path, bool recursive) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || !recursive) return FileSystem::removeFile(path);
    {
        // The block closes the handle before the emptied folder is removed. The first child that
        // fails ends the walk, and what was removed before it stays removed.
        std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
        if (!dir) return false;
        while (dirent* entry = readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (!removePath(path + "/" + std::string(name), true)) return false;
        }
    }
    return FileSystem::removeFile(path);
}

bool extractPackageEntry(std::string_view packagePath, std::string& diskPath) {
    // Cleared first, so a failure leaves it empty, which toDiskPath relies on; packagePath must
    // therefore not view into diskPath.
    diskPath.clear();
    const int n = static_cast<int>(packagePath.size());
    const char* p = packagePath.data();
    if (!isSafeEntryName(packagePath)) {
        LARCH_LOGE("staticUnzipFile unsafe name: [%.*s]", n, p);
        return false;
    }
    if (!FileSystem::isInArchive(packagePath)) {
        LARCH_LOGE("staticUnzipFile fileExist fail: [%.*s]", n, p);
        return false;
    }
    auto bytes = FileSystem::archives().read(packagePath);
    if (!bytes) {
        LARCH_LOGE("staticUnzipFile read fail: [%.*s]", n, p);
        return false;
    }
    if (FileSystem::packageRoot().empty()) {
        LARCH_LOGE("staticUnzipFile no package root: [%.*s]", n, p);
        return false;
    }
    std::string out = FileSystem::packageRoot() + std::string(packagePath);
    if (!makeParentDirectories(out)) {
        LARCH_LOGE("staticUnzipFile makeParentDir fail: [%.*s]", n, p);
        return false;
    }
    if (!FileSystem::writeFile(out, bytes->bytes())) {
        LARCH_LOGE("staticUnzipFile writeFile fail: [%.*s]", n, p);
        return false;
    }
    diskPath = std::move(out);
    return true;
}

std::string toDiskPath(std::string_view path) {
    FsPath parsed(path);
    if (!parsed.isFile()) return {};
    if (parsed.kind != FsPath::kPackage) return parsed.diskPath;
    std::string disk;
    extractPackageEntry(parsed.scriptPath, disk);
    return disk;
}

}  // namespace larch
