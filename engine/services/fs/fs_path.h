// Script paths ("user://user/...", "user://cache/...", "user://tmp/...", package paths) and the
// file operations built on their parsed form.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/services/fs/byte_budget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larch {

struct FsStat {
    int64_t mode = 0;
    int64_t size = 0;
    int64_t lastAccessedTime = 0;
    int64_t lastModifiedTime = 0;
    bool isDirectory = false;
};

// The bytes of a read, and for a package entry their share of the in-flight read budget, given
// back when this is destroyed.
struct FsReadBytes {
    DataBuffer bytes;
    ByteBudget::Hold hold;
};

class FsPath {
public:
    enum Kind : int { kPackage = 0, kUser = 1, kCache = 2, kTmp = 3, kInvalid = 4 };

    // The ".." segments of a "user://" path stop at its area's root. A package path with a ".."
    // segment and any text with a NUL are invalid. While an area root is unset the disk path
    // of that area's paths is empty, so nothing is touched relative to the current directory.
    explicit FsPath(std::string_view text);

    int kind = kInvalid;
    std::string scriptPath;
    std::string diskPath;

    bool isFile() const;
    bool isDirectory() const;
    // Kind 0: the archive entry's raw bytes, none when no package has a readable copy or the
    // in-flight budget refuses it. Kinds 1-3: FileSystem::readFile of the disk path. Kind 4: none.
    std::optional<FsReadBytes> read(bool binary) const;
    // None for names ending ".js", for what does not exist, for a package entry without a
    // readable copy, and when stat fails.
    std::optional<FsStat> stat() const;
    bool isWritableArea() const { return kind >= kUser && kind <= kTmp; }
    // The folder of a writable area itself ("user://user", "user://cache/.", "user://tmp?x=/.."):
    // it may be listed and written into, but never removed, moved or replaced.
    bool isAreaRoot() const;
};

// The text before the last '/' (the one before a trailing '/'); empty when there is none.
std::string containingDirectory(std::string_view path);
// Creates the parent folder of a path; logs ERROR "mkdir [%s] failed" on failure.
bool makeParentDirectories(std::string_view path);
// Removes a file or an empty folder; with recursive, a folder and everything below it.
// Symbolic links are removed themselves, never followed.
bool removePath(const std::string& path, bool recursive);
// Writes a mounted package entry to the package area; the entry name must be safe to join.
bool extractPackageEntry(std::string_view packagePath, std::string& diskPath);
// The disk path of an existing file; package entries are extracted first. Empty otherwise.
std::string toDiskPath(std::string_view path);

}  // namespace larch
