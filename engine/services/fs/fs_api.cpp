// The `fs` operations: path rules, error codes and result texts of each file task.
#include "engine/services/fs/fs_api.h"

#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/fs_json.h"
#include "engine/services/fs/fs_path.h"
#include "engine/services/fs/fs_task.h"
#include "engine/services/fs/zip_package.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <span>
#include <unistd.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace larch {
namespace {

using Reply = FsTask::Reply;

// Parses a script path. A traversal attempt (a ".." segment of a package path, or a NUL) is
// logged and then refused by the operation's own rule; writers log every invalid path.
FsPath fsParse(std::string_view text, const char* operation, bool logEveryInvalid = false) {
    // An invalid path is returned, not reported, so each operation turns it into its own code:
    // writeFile and mkdir, for example, answer kFsPermissionDenied for it.
    FsPath path(text);
    if (path.kind != FsPath::kInvalid) return path;
    const size_t nul = text.find('\0');
    if (logEveryInvalid || nul != std::string_view::npos ||
        (!text.starts_with(kUserScheme) && hasParentSegment(text))) {
        // The text is cut at the first NUL, where `%s` would stop anyway. Without a NUL, `nul` is
        // npos and substr keeps the whole text. Script text need not be valid UTF-8, so it is
        // repaired before it reaches the log.
        std::string shown = toValidUtf8(text.substr(0, nul));
        LARCH_LOGE("fs.%s refused path [%s]", operation, shown.c_str());
    }
    return path;
}

// Every operation here reaches its task through this function. It hands ownership of the callbacks
// to the task and lets `reply` choose the form of the success answer. The work runs on a worker
// when `async` is set, so it may capture only values it owns, never views of the caller's
// arguments.
void fsDispatch(FsApi::Callbacks callbacks, Reply reply, bool async, FsTask::Work work) {
    if (!callbacks) return;
    FsTask::dispatch(std::make_unique<FsTask>(std::move(callbacks), reply, std::move(work)), async);
}

// The entries an unzip left out: the first few by name, each cut short, and a count of all, so an
// archive of thousands of long hostile names makes neither a huge failure text nor a huge log.
class UnzipLeftOut {
public:
    explicit UnzipLeftOut(std::string archive) : archive_(std::move(archive)) {}

    // The log names the first ten entries to arrive, while `first_` keeps the ten smallest names
    // in sort order. The two sets can therefore differ, and only the sorted one reaches the
    // script.
    void add(const std::string& name, const char* why) {
        const std::string shownName = shown(name);
        if (count_++ < kNamed) LARCH_LOGE("fs.unzipFile %s [%s]", why, toValidUtf8(shownName).c_str());
        // The set grows to eleven at most: the new name goes in first, then the largest of them
        // drops out. Memory thus stays bounded however many entries are refused, and two entries
        // with the same shortened name both count.
        first_.insert(shownName);
        if (first_.size() > kNamed) first_.erase(std::prev(first_.end()));
    }
    bool empty() const { return count_ == 0; }
    // "fail entries not written [the first few] and N more"; the log counts what it did not name.
    std::string failure() const {
        if (count_ > kNamed)
            LARCH_LOGE("fs.unzipFile left out %zu more entries of [%s]", count_ - kNamed, toValidUtf8(archive_).c_str());
        // With 12 entries left out, `first_` holds ten names and `count_` is 12, so the text ends
        // in " and 2 more". With ten or fewer, the suffix is absent.
        std::string text = "fail entries not written " + makeFsNameListJson({first_.begin(), first_.end()});
        if (count_ > first_.size()) text += " and " + std::to_string(count_ - first_.size()) + " more";
        return text;
    }

private:
    static constexpr size_t kNamed = 10;
    static constexpr size_t kShownBytes = 200;

    // Cut between whole characters.
    static std::string shown(const std::string& name) {
        // A name of exactly 200 bytes is kept whole. Past this test the name has at least 201
        // bytes, so reading `name[cut]` at 200 stays in range.
        if (name.size() <= kShownBytes) return name;
        // UTF-8 continuation bytes have the form 10xxxxxx, so the loop steps back until `cut` is
        // at the start of a character. If a three-byte character fills bytes 199 to 201, the cut
        // moves from 200 to 199 and the whole character is dropped.
        size_t cut = kShownBytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        return name.substr(0, cut) + "...";
    }

    // Kept only for the closing log line; the failure text sent to script does not name the
    // archive.
    std::string archive_;
    // A multiset, because two different long names can become equal once cut to 200 bytes.
    std::multiset<std::string> first_;
    size_t count_ = 0;
};

// Writes a new or replaced regular file, never through a symbolic link at the path.
bool fsWriteNoFollow(const std::string& path, std::span<const uint8_t> bytes) {
    // Closes the descriptor on each return below, so none of them needs its own cleanup.
    struct FileDescriptor {
        int fd;
        ~FileDescriptor() {
            if (fd >= 0) ::close(fd);
        }
    } const file{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)};
    const int fd = file.fd;
    // With O_NOFOLLOW the open fails when the last part of the path is a symbolic link, so such an
    // entry ends here with nothing written.
    if (fd < 0) return false;
    size_t done = 0;
    // One write may take fewer bytes than asked. For 10 bytes of which 4 are accepted, `done`
    // becomes 4 and the next round offers the remaining 6. An empty span skips the loop and leaves
    // an empty file, which counts as success.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that arrives before anything is written is no failure, so the same range is
        // offered again.
        if (written < 0 && errno == EINTR) continue;
        // Zero is treated as a failure too, since retrying without progress could loop forever.
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// unique_ptr does not call its deleter for a null pointer, so a failed opendir never leads to
// closedir(nullptr).
struct FsDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using FsDirPtr = std::unique_ptr<DIR, FsDirCloser>;

// The names in a folder except "." and "..", in directory order; none when it cannot be opened.
bool fsListFolder(const std::string& path, std::vector<std::string>& names) {
    if (path.empty()) return false;
    FsDirPtr dir(opendir(path.c_str()));
    // readDir looks at errno after this return to choose its error code, so no call that may
    // change errno should come between the failed opendir and that test.
    if (!dir) return false;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        // The name is copied into the vector because the next readdir may overwrite the entry that
        // `name` points into.
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return true;
}

// The stats of everything below a user folder whose first level is `names`. Links are listed and not
// entered; a tree deeper or larger than the caps is listed cut at them rather than growing without
// end: folders at the depth cap are listed but not entered, and listing stops at the entry cap.
void fsStatTree(const std::string& folder, std::vector<std::string> names,
                std::vector<std::pair<std::string, FsStat>>& entries) {
    constexpr size_t kMaxDepth = 64;
    constexpr size_t kMaxEntries = 100000;
    std::vector<std::pair<std::string, size_t>> pending;  // relative path, depth
    // The first level has depth 1. The vector serves as a stack in place of recursion, so deep
    // trees use heap memory rather than call stack, and the last name pushed is visited first.
    for (auto& name : names) pending.emplace_back(std::move(name), 1);
    while (!pending.empty()) {
        // The pair is moved out before pop_back, which destroys the element; a reference to it
        // would dangle.
        auto [relative, depth] = std::move(pending.back());
        pending.pop_back();
        const FsPath entry(folder + "/" + relative);
        auto stat = entry.stat();
        // An entry may vanish between being listed and being examined. It is then left out and the
        // walk goes on.
        if (!stat) continue;
        // The cap is tested before adding, so the list holds at most 100000 entries, and reaching
        // it ends the walk even with folders still pending.
        if (entries.size() >= kMaxEntries) return;
        entries.emplace_back(relative, *stat);
        // lstat describes a link itself rather than what it points to. Without this test a link to
        // a parent folder would send the walk round in circles until a cap stopped it. If lstat
        // fails, the folder is not entered either.
        struct stat link;
        if (!stat->isDirectory || ::lstat(entry.diskPath.c_str(), &link) != 0 || S_ISLNK(link.st_mode)) continue;
        // A folder at depth 64 has already been added to the list at this point; only its contents
        // are left out.
        if (depth >= kMaxDepth) continue;
        std::vector<std::string> below;
        if (!fsListFolder(entry.diskPath, below)) continue;
        // Names build up from the starting folder: "b" found inside "a" is queued as "a/b" with
        // depth 2.
        for (auto& name : below) pending.emplace_back(relative + "/" + name, depth + 1);
    }
}

// Appending needs an existing file and answers kFsNoSuchFile without one, whereas fsWrite makes no
// such demand.
int fsAppend(const std::string& pathText, const DataBuffer& data) {
    FsPath p = fsParse(pathText, "appendFile");
    if (p.isDirectory()) return kFsIsDirectory;
    if (!p.isFile()) return kFsNoSuchFile;
    return FileSystem::appendFile(p.diskPath, data.bytes()) ? kFsOk : kFsPermissionDenied;
}

int fsWrite(const std::string& pathText, const DataBuffer& data) {
    FsPath p = fsParse(pathText, "writeFile", true);
    // Only the path's form is judged here, not whether a file exists there. The area root is
    // refused because it is a folder the engine itself depends on.
    if (p.kind == FsPath::kInvalid || p.isAreaRoot()) return kFsPermissionDenied;
    return FileSystem::writeFile(p.diskPath, data.bytes()) ? kFsOk : kFsPermissionDenied;
}

// Makes an owned copy, since the caller's span need not outlive the call while an asynchronous
// task reads the bytes later.
DataBuffer fsCopyBytes(std::span<const uint8_t> bytes) {
    DataBuffer data;
    data.assign(bytes.data(), bytes.size());
    return data;
}

// Only a view: no bytes are copied and the length is kept, so NULs inside the text survive. The
// text must stay alive until the bin variant has copied it.
std::span<const uint8_t> fsTextBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

void FsApi::access(std::string_view path, Callbacks callbacks, bool async) {
    // The path is copied into the closure because the caller's string_view may be gone by the time
    // a worker runs it. The other operations do the same.
    fsDispatch(std::move(callbacks), Reply::kNone, async, [path = std::string(path)](FsTask&) {
        FsPath p = fsParse(path, "access");
        return p.isFile() || p.isDirectory() ? kFsOk : kFsNoSuchFile;
    });
}

void FsApi::appendFileString(std::string_view path, std::string_view text, Callbacks callbacks, bool async) {
    appendFileBin(path, fsTextBytes(text), std::move(callbacks), async);
}

void FsApi::appendFileBin(std::string_view path, std::span<const uint8_t> bytes, Callbacks callbacks, bool async) {
    // fsDispatch tests this as well, but testing here avoids copying the bytes for a call that
    // will do nothing.
    if (!callbacks) return;
    // Held through a shared_ptr so that copying the closure copies a pointer and not the file's
    // contents.
    auto data = std::make_shared<DataBuffer>(fsCopyBytes(bytes));
    fsDispatch(std::move(callbacks), Reply::kNone, async,
               [path = std::string(path), data](FsTask&) { return fsAppend(path, *data); });
}

void FsApi::writeFileString(std::string_view path, std::string_view text, Callbacks callbacks, bool async) {
    writeFileBin(path, fsTextBytes(text), std::move(callbacks), async);
}

void FsApi::writeFileBin(std::string_view path, std::span<const uint8_t> bytes, Callbacks callbacks, bool async) {
    if (!callbacks) return;
    auto data = std::make_shared<DataBuffer>(fsCopyBytes(bytes));
    fsDispatch(std::move(callbacks), Reply::kNone, async,
               [path = std::string(path), data](FsTask&) { return fsWrite(path, *data); });
}

void FsApi::readFile(std::string_view path, Callbacks callbacks, int64_t format, bool async) {
    // Needed before fsDispatch's own test, because the callbacks are dereferenced just below.
    if (!callbacks) return;
    const bool binary = format == 1;
    // Asked now, because the listener belongs to the main thread and is moved into the task on the
    // next statement. The worker sees only the number.
    const size_t maxBytes = callbacks->maxReadBytes();
    fsDispatch(std::move(callbacks), binary ? Reply::kBytes : Reply::kTextOrNull, async,
               [path = std::string(path), binary, maxBytes](FsTask& task) {
                   FsPath p = fsParse(path, "readFile");
                   if (!p.isFile()) return kFsNoSuchFile;
                   // Text holds as much as the bytes it is made of, so both are refused by size.
                   if (FileSystem::fileSize(p.kind == FsPath::kPackage ? p.scriptPath : p.diskPath) > maxBytes) {
                       // Reached only when the size is above the limit; a file of exactly
                       // `maxBytes` is read. The check comes before the read so that an oversized
                       // file is never loaded.
                       task.errorText = kFsOutOfMemoryText;
                       return kFsPermissionDenied;
                   }
                   // A package entry whose bytes cannot be read answers as absent, never as empty.
                   auto read = p.read(binary);
                   if (!read) return kFsNoSuchFile;
                   task.data = std::move(read->bytes);
                   // The hold moves along with the bytes; left in `read`, it would be destroyed
                   // when this closure returns, before the reply is delivered.
                   task.dataHold = std::move(read->hold);
                   return kFsOk;
               });
}

void FsApi::renameFile(std::string_view oldPath, std::string_view newPath, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kNone, async,
               [from = std::string(oldPath), to = std::string(newPath)](FsTask&) {
                   FsPath source = fsParse(from, "renameFile");
                   // The source is judged before the target, so a missing source answers
                   // kFsNoSuchFile even when the target is not allowed either.
                   if (!source.isFile() && !source.isDirectory()) return kFsNoSuchFile;
                   // Package files are never moved, only their area's files are.
                   if (source.kind == FsPath::kPackage || source.isAreaRoot()) return kFsPermissionDenied;
                   FsPath target = fsParse(to, "renameFile");
                   // A source may come from another writable area, but the target must lie in the
                   // user area and may not be its root.
                   if (target.kind != FsPath::kUser || target.isAreaRoot()) return kFsPermissionDenied;
                   return FileSystem::renameFile(source.diskPath, target.diskPath) ? kFsOk : kFsPermissionDenied;
               });
}

void FsApi::saveFile(std::string_view tempFilePath, std::string_view filePath, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kString, async,
               [from = std::string(tempFilePath), to = std::string(filePath)](FsTask& task) {
                   FsPath source = fsParse(from, "saveFile");
                   // Existence is tested before the area, so kFsPermissionDenied here means that
                   // the file exists but is not a temporary one.
                   if (!source.isFile()) return kFsFileNotExist;
                   if (source.kind != FsPath::kTmp) return kFsPermissionDenied;
                   // Three cases follow. A user target is renamed to exactly that path. An empty
                   // target and a cache target both continue below, where the file keeps its path
                   // relative to the temporary root; the name in a given cache target is not used.
                   // Any other target is refused.
                   if (!to.empty()) {
                       FsPath target = fsParse(to, "saveFile");
                       if (target.kind == FsPath::kUser) {
                           // A rename onto the user folder itself would replace it.
                           if (target.isAreaRoot()) return kFsPermissionDenied;
                           if (!FileSystem::renameFile(source.diskPath, target.diskPath)) return kFsPermissionDenied;
                           task.text = to;
                           return kFsOk;
                       }
                       if (target.kind != FsPath::kCache) return kFsPermissionDenied;
                   }
                   // The empty tests matter: every path starts with an empty prefix, so an unset
                   // temporary root would pass starts_with and leave the full disk path as
                   // `relative`.
                   const std::string& tmpRoot = FileSystem::tmpRoot();
                   if (tmpRoot.empty() || FileSystem::cacheRoot().empty() || !source.diskPath.starts_with(tmpRoot))
                       return kFsNoSuchFile;
                   // With a temporary root of "/d/tmp/" and a source of "/d/tmp/a.png", `relative`
                   // is "a.png". It is appended both to the cache root on disk and to kCachePrefix
                   // for the path that script receives.
                   std::string relative = source.diskPath.substr(tmpRoot.size());
                   if (!FileSystem::renameFile(source.diskPath, FileSystem::cacheRoot() + relative)) return kFsNoSuchFile;
                   FileSystem::removeFile(source.diskPath);
                   task.text = std::string(kCachePrefix) + relative;
                   return kFsOk;
               });
}

void FsApi::statFile(std::string_view path, bool recursive, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kStat, async, [path = std::string(path), recursive](FsTask& task) {
        FsPath p = fsParse(path, "statFile");
        // A recursive stat lists a user folder and every folder below it, each entry named by its
        // path from the folder; anything else falls back to a single stat.
        if (recursive && p.kind == FsPath::kUser && p.isDirectory()) {
            // The first level is read here, not in fsStatTree, so that an unreadable starting
            // folder fails the call. Unreadable folders further down are merely not expanded.
            std::vector<std::string> names;
            if (!fsListFolder(p.diskPath, names)) return kFsNoSuchFile;
            std::vector<std::pair<std::string, FsStat>> entries;
            fsStatTree(path, std::move(names), entries);
            // Taken after the walk, so a folder removed in the meantime answers kFsNoSuchFile
            // instead of a list.
            auto self = p.stat();
            if (!self) return kFsNoSuchFile;
            task.text = makeFsStatListJson(entries, *self);
            // Tells the listener that the text is an array of names and stats, not a single stat
            // object.
            task.isList = true;
            return kFsOk;
        }
        auto stat = p.stat();
        if (!stat) return kFsNoSuchFile;
        task.text = makeFsStatJson(*stat);
        return kFsOk;
    });
}

void FsApi::unlink(std::string_view path, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kNone, async, [path = std::string(path)](FsTask&) {
        FsPath p = fsParse(path, "unlink");
        // Tested first, since the root is a folder and would otherwise answer kFsNotPermitted
        // below.
        if (p.isAreaRoot()) return kFsPermissionDenied;
        if (p.isFile()) {
            if (!p.isWritableArea()) return kFsPermissionDenied;
            return FileSystem::removeFile(p.diskPath) ? kFsOk : kFsPermissionDenied;
        }
        // Folders are left to rmdir, and have a code of their own so script can tell them from a
        // missing path.
        return p.isDirectory() ? kFsNotPermitted : kFsNoSuchFile;
    });
}

void FsApi::mkdir(std::string_view path, bool recursive, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kNone, async, [path = std::string(path), recursive](FsTask&) {
        FsPath p = fsParse(path, "mkdir");
        if (p.kind != FsPath::kUser) return kFsPermissionDenied;
        // Without `recursive` the parent must already exist, so makeDirectories below has at most
        // the last level to create.
        if (!recursive && !FileSystem::isDirectory(containingDirectory(p.diskPath))) return kFsNoSuchFile;
        // An existing folder is an error even with `recursive`, unlike `mkdir -p`.
        if (p.isFile() || p.isDirectory()) return kFsAlreadyExists;
        return FileSystem::makeDirectories(p.diskPath) ? kFsOk : kFsPermissionDenied;
    });
}

void FsApi::rmdir(std::string_view path, bool recursive, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kNone, async, [path = std::string(path), recursive](FsTask&) {
        FsPath p = fsParse(path, "rmdir");
        if (!p.isDirectory()) return kFsNoSuchFile;
        if (p.kind != FsPath::kUser || p.isAreaRoot()) return kFsPermissionDenied;
        // Whatever stops the removal is reported as kFsDirectoryNotEmpty, so that code does not
        // prove the folder has contents.
        return removePath(p.diskPath, recursive) ? kFsOk : kFsDirectoryNotEmpty;
    });
}

void FsApi::readDir(std::string_view path, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kString, async, [path = std::string(path)](FsTask& task) {
        FsPath p = fsParse(path, "readDir");
        // A path that names a file gets kFsNotDirectory; the area is checked only for real
        // folders.
        if (!p.isDirectory()) return p.isFile() ? kFsNotDirectory : kFsNoSuchFile;
        if (p.kind != FsPath::kUser) return kFsPermissionDenied;
        std::vector<std::string> names;
        // A folder that exists but cannot be opened is reported, not answered with a text
        // that does not parse.
        if (!fsListFolder(p.diskPath, names)) return errno == ENOENT ? kFsNoSuchFile : kFsPermissionDenied;
        task.text = makeFsNameListJson(names);
        return kFsOk;
    });
}

void FsApi::copyFile(std::string_view srcPath, std::string_view destPath, Callbacks callbacks, bool async) {
    fsDispatch(std::move(callbacks), Reply::kNone, async,
               [from = std::string(srcPath), to = std::string(destPath)](FsTask&) {
                   FsPath source = fsParse(from, "copyFile");
                   if (!source.isFile()) return kFsNoSuchFile;
                   FsPath target = fsParse(to, "copyFile");
                   if (target.kind != FsPath::kUser || target.isAreaRoot()) return kFsPermissionDenied;
                   // A missing target folder is answered with kFsNoSuchFile rather than created.
                   if (!FsPath(containingDirectory(target.scriptPath)).isDirectory()) return kFsNoSuchFile;
                   // The source is read in full before the target is touched, so a failed read
                   // leaves an existing target as it was.
                   auto read = source.read(true);
                   if (!read) return kFsNoSuchFile;
                   return FileSystem::writeFile(target.diskPath, read->bytes.bytes()) ? kFsOk : kFsPermissionDenied;
               });
}

void FsApi::getSavedFileList(Callbacks callbacks) {
    fsDispatch(std::move(callbacks), Reply::kListOrZero, true, [](FsTask& task) {
        std::vector<std::string> names;
        // A folder that opens but is empty takes the other route: its text is "[]", which is not
        // empty and so counts as a list.
        if (!fsListFolder(FileSystem::cacheRoot(), names)) return kFsOk;  // empty text: onError(0)
        std::vector<SavedFileEntry> entries;
        for (const auto& name : names) {
            std::string scriptPath = std::string(kCachePrefix) + name;
            if (auto stat = FsPath(scriptPath).stat())
                entries.push_back({std::move(scriptPath), stat->size, stat->lastAccessedTime});
        }
        task.text = makeSavedFileListJson(entries);
        return kFsOk;
    });
}

void FsApi::removeSavedFile(std::string_view path, Callbacks callbacks) {
    fsDispatch(std::move(callbacks), Reply::kNone, true, [path = std::string(path)](FsTask&) {
        FsPath p = fsParse(path, "removeSavedFile");
        // Evaluated left to right, so removal is attempted only on an existing file in the cache
        // area. All three failures share one code.
        if (p.kind != FsPath::kCache || !p.isFile() || !FileSystem::removeFile(p.diskPath)) return kFsFileNotExist;
        return kFsOk;
    });
}

void FsApi::unzipFile(std::string_view zipFilePath, std::string_view targetPath, Callbacks callbacks) {
    const int maxTotalOption = Options::getInt(kFsMaxUnzipBytesOption, kFsDefaultMaxUnzipBytes);
    // A negative option is raised to 0, which lets through only archives whose counted sizes sum
    // to 0. Cast directly, -1 would become 18446744073709551615 and remove the limit.
    const uint64_t maxTotal = static_cast<uint64_t>(std::max(maxTotalOption, 0));
    fsDispatch(std::move(callbacks), Reply::kNone, true,
               [from = std::string(zipFilePath), to = std::string(targetPath), maxTotal](FsTask& task) {
                   FsPath zip = fsParse(from, "unzipFile");
                   if (!zip.isFile()) return kFsNoSuchFile;
                   // The output path is later made by plain concatenation, so the slash must come
                   // from here: "x/a" becomes "x/a/", and the entry "b.txt" does not end up as
                   // "ab.txt" beside the folder.
                   std::string targetText = to.empty() || to.back() != '/' ? to + "/" : to;
                   FsPath target = fsParse(targetText, "unzipFile");
                   if (target.kind != FsPath::kUser) return kFsPermissionDenied;
                   if (!target.isDirectory()) return kFsNoSuchFile;
                   auto zipBytes = zip.read(true);
                   if (!zipBytes) return kFsNoSuchFile;
                   // Declared after `zipBytes` and thus destroyed before it, so the hold left in
                   // `zipBytes` outlives the package that took over the bytes.
                   ZipPackage package;
                   if (!package.openMemory(std::move(zipBytes->bytes))) {
                       task.errorText = "fail not a zip archive";
                       return kFsPermissionDenied;
                   }
                   std::vector<std::string> names;
                   // What is not written is named to the caller, whatever kept it out.
                   UnzipLeftOut skipped(from);
                   uint64_t total = 0;
                   package.forEachEntry([&](const std::string& name) {
                       // Entry names come from a downloaded file: none may leave the target folder.
                       if (!isSafeEntryName(name)) {
                           skipped.add(name, "refused entry");
                           return;
                       }
                       names.push_back(name);
                       // An entry never inflates past its declared size, so the declared sizes of
                       // what will be read bound the output before anything is written.
                       const uint64_t size = package.getEntryInfo(name).size;
                       // An entry above the per-entry limit is not counted because it will not be
                       // written. It stays in `names`, so the loop below reports it as left out.
                       if (size <= package.maxEntrySize()) total += size;
                   });
                   // With a limit of 100, entries of 60 and 50 bytes sum to 110 and nothing is
                   // extracted; a sum of exactly 100 passes. This must stay ahead of the writing
                   // loop, or a refused archive would leave files behind.
                   if (total > maxTotal) {
                       LARCH_LOGE("fs.unzipFile [%s] would write %llu bytes, over the limit of %llu",
                                  toValidUtf8(from).c_str(), static_cast<unsigned long long>(total),
                                  static_cast<unsigned long long>(maxTotal));
                       return kFsPermissionDenied;
                   }
                   for (const auto& name : names) {
                       auto bytes = package.read(name);
                       const std::string out = target.diskPath + name;
                       // The steps depend on each other in this order, and the first to fail stops
                       // the rest for this entry. Other entries are still tried, and those already
                       // written stay even though the call then fails.
                       if (bytes && makeParentDirectories(out) && fsWriteNoFollow(out, bytes->bytes())) continue;
                       skipped.add(name, "could not write entry");
                   }
                   if (skipped.empty()) return kFsOk;
                   task.errorText = skipped.failure();
                   return kFsPermissionDenied;
               });
}

// The `larch::` qualifier is required: the bare name would find this member first and call itself
// without end.
std::string FsApi::toDiskPath(std::string_view path) { return larch::toDiskPath(path); }

}  // namespace larch
