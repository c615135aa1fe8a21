// The process-wide file access object: engine root, area roots, mounted packages and the bundle.
// Root, key, area roots and the bundle folder are written at engine start only and read unlocked.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/services/fs/zip_package_list.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larch {

class FileSystem {
public:
    // Root and archive key become empty texts.
    static void reset();
    // Logs WARNING "work directory: %s"; the root always ends in '/'.
    static void setWorkDirectory(std::string_view dir);
    static const std::string& getRoot();
    static void setArchiveKey(std::string_view key);
    static const std::string& getArchiveKey();

    // Absolute: from disk. Relative: mounted packages first (raw bytes), then the bundle.
    // Text mode drops byte-order marks and converts UTF-16 or the named charset to UTF-8.
    // A non-empty result is followed in memory by a NUL that its size does not count.
    static DataBuffer readFile(std::string_view path, bool binary, const char* charset = nullptr);
    // The size of the bytes readFile would find, without reading them; none when it finds none.
    static std::optional<uint64_t> fileSize(std::string_view path);
    static DataBuffer readFromArchives(std::string_view name);
    // None when no package has a readable copy or the in-flight budget refuses the read; the
    // hold keeps the bytes' share of that budget (ZipPackageList::read).
    static std::optional<DataBuffer> readFromArchives(std::string_view name, ByteBudget::Hold& hold);
    static bool isInArchive(std::string_view name);
    static ZipEntryStat getEntryInfo(std::string_view name);
    static std::optional<ZipEntryStat> getReadableEntryInfo(std::string_view name);

    static bool isFile(std::string_view path);
    static bool isDirectory(std::string_view path);
    static bool makeDirectories(std::string_view path);
    static bool writeFile(std::string_view path, std::span<const uint8_t> bytes);
    static bool appendFile(std::string_view path, std::span<const uint8_t> bytes);
    static bool removeFile(std::string_view path);
    static bool renameFile(std::string_view from, std::string_view to);
    static bool ensureParentDirectory(std::string_view filePath);

    // Mounts a package with the current archive key; false when it cannot be opened.
    static bool loadArchive(std::string_view path);
    // Whether loadArchive would mount the file, which stays unmounted.
    static bool isArchive(std::string_view path);
    static void unloadArchives();
    static ZipPackageList& archives();

    // Sets and creates the areas "user/", "cache/", "tmp/", "package/", "subpacks/" below the root.
    static void createRoots();
    static const std::string& userRoot();
    static const std::string& cacheRoot();
    static const std::string& tmpRoot();
    static const std::string& packageRoot();
    static const std::string& subpacksRoot();

    // The disk path of the extracted copy of a package path; empty for other kinds or on failure.
    static std::string extractPackageFile(std::string_view path);
    // The disk file that a local path names, for readers that open files by name: an absolute
    // file as it is, a mounted package's entry as its extracted copy, a relative path in the
    // bundle; "" when it names no file (nothing is logged for a name that is no file).
    static std::string diskFileOf(std::string_view path);
    // A fresh temporary name below the tmp area; the file itself is not created.
    static void makeTempFilePath(std::string* diskOut, std::string* scriptOut, std::string_view extension);

    // The application bundle's resource folder: $LARCH_BUNDLE_DIR when set, else the core's bundle
    // resource path; tests set it directly.
    static void setBundleDirectory(std::string_view dir);
    static const std::string& bundleDirectory();
};

// Script prefixes of the three writable areas.
inline constexpr std::string_view kUserScheme = "user://";
inline constexpr std::string_view kUserPrefix = "user://user/";
inline constexpr std::string_view kCachePrefix = "user://cache/";
inline constexpr std::string_view kTmpPrefix = "user://tmp/";

// True when some '/'-separated segment is exactly "..".
bool hasParentSegment(std::string_view path);
// An archive entry name that may be joined below a folder: not empty, relative, and without
// a ".." segment, a backslash or a NUL.
bool isSafeEntryName(std::string_view name);

}  // namespace larch
