// FileSystem: the process-wide state and the disk, archive and bundle operations.
#include "engine/services/fs/file_system.h"

#include "engine/core/logger.h"
#include "engine/core/platform_files.h"
#include "engine/services/fs/fs_path.h"
#include "engine/services/fs/text_decoding.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/time.h>

namespace larch {
namespace {


// One process-wide state backs all the static functions: the root and the area paths derived from
// it, the archive key, the mounted packages and the bundle folder. A relative name is looked up in
// the packages first and then in the bundle, an absolute one goes straight to disk, and names with
// a NUL are refused. The order of setup matters: the work directory comes before createRoots, and
// the archive key before the packages it opens.
struct FileSystemState {
    std::string root;
    std::string archiveKey;
    std::string user;
    std::string cache;
    std::string tmp;
    std::string package;
    std::string subpacks;
    std::string bundle = IOSPlatform::getBundleResourcePath();
    ZipPackageList archives;
    std::atomic<int> tempCounter{0};
};

// Built on the first call, which is also when the bundle path is asked from the platform.
FileSystemState& fsState() {
    static FileSystemState state;
    return state;
}

// The system reads a path only up to its first NUL, so "a.txt\0.png" would be checked as one name
// and opened as another.
bool fsHasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool fsIsRegular(std::string_view path) {
    return !path.empty() && !fsHasNul(path) && IOSPlatform::isRegularFile(std::string(path));
}

bool fsIsDir(std::string_view path) {
    return !path.empty() && !fsHasNul(path) && IOSPlatform::isDirectory(std::string(path));
}

// The bundle path of a relative name, or empty when the name could leave the bundle.
std::string fsBundlePath(std::string_view relative) {
    if (fsHasNul(relative) || hasParentSegment(relative)) {
        // Only the part before a NUL is logged; without one, find gives npos and substr keeps the
        // whole name.
        std::string_view shown = relative.substr(0, relative.find('\0'));
        LARCH_LOGE("refused bundle path [%.*s]", static_cast<int>(shown.size()), shown.data());
        return {};
    }
    std::string path = fsState().bundle;
    // With no bundle folder the next step would turn "a.js" into the absolute path "/a.js".
    if (path.empty()) return {};
    if (path.back() != '/') path.push_back('/');
    path.append(relative);
    return path;
}

// The whole regular file followed by a NUL; empty when it cannot be read.
DataBuffer fsReadDiskFile(const std::string& path) {
    if (!fsIsRegular(path)) return {};
    return IOSPlatform::readFile(path);
}

}  // namespace

// Compares whole segments: "a/../b" yields "a" and then "..", so true, while "a..b/c" yields
// "a..b" and "c", so false. The last segment, which has no slash after it, is tested before the
// loop ends.
bool hasParentSegment(std::string_view path) {
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        if (path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
            return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

bool isSafeEntryName(std::string_view name) {
    return !name.empty() && name.front() != '/' && name.find('\\') == std::string_view::npos && !fsHasNul(name) &&
           !hasParentSegment(name);
}

// The area paths, mounted packages and bundle folder keep their values; unloadArchives and
// createRoots deal with the first two.
void FileSystem::reset() {
    fsState().root.clear();
    fsState().archiveKey.clear();
}

void FileSystem::setWorkDirectory(std::string_view dir) {
    LARCH_LOGW("work directory: %.*s", static_cast<int>(dir.size()), dir.data());
    std::string root(dir);
    // An empty directory becomes "/", so the root is empty only before this call or after reset().
    if (root.empty() || root.back() != '/') root.push_back('/');
    fsState().root = std::move(root);
}

const std::string& FileSystem::getRoot() { return fsState().root; }
void FileSystem::setArchiveKey(std::string_view key) { fsState().archiveKey = key; }
const std::string& FileSystem::getArchiveKey() { return fsState().archiveKey; }

DataBuffer FileSystem::readFile(std::string_view path, bool binary, const char* charset) {
    if (path.empty() || fsHasNul(path)) return {};
    DataBuffer bytes;
    if (path.front() == '/') {
        bytes = fsReadDiskFile(std::string(path));
    } else {
        auto entry = fsState().archives.read(path);
        // Returns ahead of the decoding step, so binary and charset have no effect on a package
        // entry that has bytes.
        if (entry && !entry->empty()) return std::move(*entry);
        bytes = fsReadDiskFile(fsBundlePath(path));
        // An empty entry gives way to a bundle copy only; without one it is the empty file it is.
        if (!bytes.data() && entry) return std::move(*entry);
    }
    if (bytes.empty() || binary) return bytes;
    return decodeTextFile(std::move(bytes), charset, path);
}

// Follows the lookup order of readFile. For an entry of 0 bytes with a bundle copy of 12 bytes the
// answer is 12; without that copy it is 0; with neither entry nor file there is none. For text the
// size is that of the stored bytes, before any decoding.
std::optional<uint64_t> FileSystem::fileSize(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return std::nullopt;
    const bool inArchive = path.front() != '/' && isInArchive(path);
    // An empty entry gives way to a bundle copy, as in readFile.
    if (inArchive && getEntryInfo(path).size > 0) return getEntryInfo(path).size;
    const std::string disk = path.front() == '/' ? std::string(path) : fsBundlePath(path);
    struct stat st;
    // A refused bundle name gives an empty path, which fsIsRegular rejects before stat runs.
    if (fsIsRegular(disk) && ::stat(disk.c_str(), &st) == 0) return static_cast<uint64_t>(st.st_size);
    return inArchive ? std::optional<uint64_t>(0) : std::nullopt;
}

// A failed read and an empty entry both come back as an empty buffer here; the overload with a
// hold keeps them apart.
DataBuffer FileSystem::readFromArchives(std::string_view name) {
    if (auto entry = fsState().archives.read(name)) return std::move(*entry);
    return {};
}

std::optional<DataBuffer> FileSystem::readFromArchives(std::string_view name, ByteBudget::Hold& hold) {
    return fsState().archives.read(name, &hold);
}

bool FileSystem::isInArchive(std::string_view name) { return fsState().archives.contains(name); }
ZipEntryStat FileSystem::getEntryInfo(std::string_view name) { return fsState().archives.getEntryInfo(name); }
std::optional<ZipEntryStat> FileSystem::getReadableEntryInfo(std::string_view name) {
    return fsState().archives.getReadableEntryInfo(name);
}

bool FileSystem::isFile(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return false;
    if (path.front() == '/') return fsIsRegular(path);
    if (isInArchive(path)) return true;
    std::string bundled = fsBundlePath(path);
    return !bundled.empty() && fsIsRegular(bundled);
}

// Packages are not consulted, so a folder that exists only as part of entry names in a package is
// not reported.
bool FileSystem::isDirectory(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return false;
    if (path.front() == '/') return fsIsDir(path);
    std::string bundled = fsBundlePath(path);
    return !bundled.empty() && fsIsDir(bundled);
}

bool FileSystem::makeDirectories(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return false;
    return IOSPlatform::makeDirectories(std::string(path));
}

// Writing, appending, removing and renaming hand the path to the platform as given, with no
// package or bundle lookup. Callers pass the disk path they mean.
bool FileSystem::writeFile(std::string_view path, std::span<const uint8_t> bytes) {
    if (path.empty() || fsHasNul(path)) return false;
    return IOSPlatform::writeFile(std::string(path), bytes.data(), bytes.size());
}

bool FileSystem::appendFile(std::string_view path, std::span<const uint8_t> bytes) {
    if (path.empty() || fsHasNul(path)) return false;
    return IOSPlatform::appendFile(std::string(path), bytes.data(), bytes.size());
}

bool FileSystem::removeFile(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return false;
    return IOSPlatform::removeFile(std::string(path));
}

bool FileSystem::renameFile(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty() || fsHasNul(from) || fsHasNul(to)) return false;
    return IOSPlatform::renameFile(std::string(from), std::string(to));
}

bool FileSystem::ensureParentDirectory(std::string_view filePath) {
    size_t slash = filePath.rfind('/');
    // "/data/a/b.txt" creates "/data/a". A name without a slash, or one directly below "/", has no
    // parent to create and answers false.
    if (slash == std::string_view::npos || slash == 0) return false;
    return makeDirectories(filePath.substr(0, slash));
}

// The key in force at this moment is used, so a later setArchiveKey does not change packages
// already mounted.
bool FileSystem::loadArchive(std::string_view path) { return fsState().archives.addWithKey(path, fsState().archiveKey); }
bool FileSystem::isArchive(std::string_view path) { return ZipPackageList::opensWithKey(path, fsState().archiveKey); }
void FileSystem::unloadArchives() { fsState().archives.clear(); }
ZipPackageList& FileSystem::archives() { return fsState().archives; }

void FileSystem::createRoots() {
    FileSystemState& s = fsState();
    if (s.root.empty()) {
        // Areas hanging from nothing would resolve against the current directory.
        LARCH_LOGE("createRoots: no work directory");
        // Paths from an earlier root must not survive; an empty tmp area also makes
        // makeTempFilePath return no disk path.
        for (std::string* dir : {&s.user, &s.cache, &s.tmp, &s.package, &s.subpacks}) dir->clear();
        return;
    }
    s.user = s.root + "user/";
    s.cache = s.root + "cache/";
    s.tmp = s.root + "tmp/";
    s.package = s.root + "package/";
    s.subpacks = s.root + "subpacks/";
    // The result of each creation is ignored, so an area path can be set although its folder does
    // not exist.
    for (const std::string* dir : {&s.user, &s.cache, &s.tmp, &s.package, &s.subpacks}) makeDirectories(*dir);
}

const std::string& FileSystem::userRoot() { return fsState().user; }
const std::string& FileSystem::cacheRoot() { return fsState().cache; }
const std::string& FileSystem::tmpRoot() { return fsState().tmp; }
const std::string& FileSystem::packageRoot() { return fsState().package; }
const std::string& FileSystem::subpacksRoot() { return fsState().subpacks; }

std::string FileSystem::extractPackageFile(std::string_view path) {
    FsPath parsed(path);
    std::string disk;
    // Extraction may fail after disk was touched, so its value is returned only on success.
    if (parsed.kind != FsPath::kPackage || !extractPackageEntry(parsed.scriptPath, disk)) return {};
    return disk;
}

std::string FileSystem::diskFileOf(std::string_view path) {
    if (path.empty() || fsHasNul(path)) return {};
    if (path.front() == '/') return fsIsRegular(path) ? std::string(path) : std::string();
    // The package entry wins as in readFile, but a failed extraction gives "" and does not fall
    // back to the bundle.
    if (isInArchive(path)) return extractPackageFile(path);
    // Tested here because fsBundlePath would log an error for such a name, and this lookup stays
    // silent.
    if (hasParentSegment(path)) return {};
    std::string bundled = fsBundlePath(path);
    return !bundled.empty() && fsIsRegular(bundled) ? bundled : std::string();
}

void FileSystem::makeTempFilePath(std::string* diskOut, std::string* scriptOut, std::string_view extension) {
    // The atomic increment gives concurrent callers different numbers even within the same
    // microsecond.
    int counter = ++fsState().tempCounter;
    struct timeval now;
    gettimeofday(&now, nullptr);
    char name[96];
    // The numbers follow each other without separators or padding: counter 3 at 1000 s and 25 µs
    // gives "tmp_3100025". The longest possible result fits the 96 bytes.
    std::snprintf(name, sizeof name, "tmp_%d%ld%ld", counter, static_cast<long>(now.tv_sec),
                  static_cast<long>(now.tv_usec));
    std::string fileName(name);
    // An extension must not carry a folder or end the name early.
    if (extension.find('/') == std::string_view::npos && !fsHasNul(extension)) fileName.append(extension);
    // Both outputs share one file name and either pointer may be null. The script path is filled
    // in even when there is no tmp area and the disk path is empty.
    if (diskOut) *diskOut = tmpRoot().empty() ? std::string() : tmpRoot() + fileName;
    if (scriptOut) *scriptOut = std::string(kTmpPrefix) + fileName;
}

// A missing trailing slash is fine, since fsBundlePath adds one when it joins a name.
void FileSystem::setBundleDirectory(std::string_view dir) { fsState().bundle = dir; }
const std::string& FileSystem::bundleDirectory() { return fsState().bundle; }

}  // namespace larch
