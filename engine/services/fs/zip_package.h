// One read-only ZIP package opened from a file or from memory, with an index of its entries.
// Not safe for concurrent use: a ZipPackageList serialises access to its packages.
#pragma once

#include "engine/core/data_buffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace larch {

// Whether an entry's data was found to inflate to its declared size with its CRC; learned from
// a read or a check, and kept while the package stays open.
enum class ZipEntryHealth : uint8_t { kUnknown, kReadable, kUnreadable };

struct ZipEntryInfo {
    uint64_t positionInCentralDirectory = 0;
    uint64_t fileNumber = 0;
    uint64_t uncompressedSize = 0;
    uint32_t dosDateTime = 0;
    ZipEntryHealth health = ZipEntryHealth::kUnknown;
};

// What callers outside the package see of an entry.
struct ZipEntryStat {
    uint64_t size = 0;
    uint32_t dosDateTime = 0;
};

// The read position over a package held in memory, served to minizip's reader callbacks.
struct ZipMemorySource {
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

inline constexpr uint64_t kDefaultMaxZipEntrySize = 512ull * 1024 * 1024;

class ZipPackage {
public:
    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool openFile(const std::string& path);
    // Takes the archive bytes; they live as long as the package.
    bool openMemory(DataBuffer bytes);
    void close();

    bool isOpen() const { return handle_ != nullptr; }
    bool contains(std::string_view name) const;
    // The entry's bytes followed by a NUL the size does not count; none when the entry is
    // absent, damaged (CRC or length), larger than the entry limit, or memory is short.
    std::optional<DataBuffer> read(std::string_view name);
    // Whether read would give the entry's bytes: false when absent, over the entry limit or
    // damaged. Inflates the entry through a small buffer the first time; remembered after.
    bool isReadable(std::string_view name);
    ZipEntryStat getEntryInfo(std::string_view name) const;
    size_t entryCount() const { return entries_.size(); }
    // Names in index order (unspecified).
    template <typename F>
    void forEachEntry(F&& f) const {
        for (const auto& [name, info] : entries_) f(name);
    }

    // Entries declaring more uncompressed bytes than this read as absent.
    void setMaxEntrySize(uint64_t limit) { maxEntrySize_ = limit; }
    uint64_t maxEntrySize() const { return maxEntrySize_; }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void buildIndex();
    // Opens the entry for reading when it is indexed and within the entry limit.
    ZipEntryInfo* openEntry(std::string_view name);

    std::unique_ptr<ZipMemorySource> memorySource_;
    std::unordered_map<std::string, ZipEntryInfo, StringHash, std::equal_to<>> entries_;
    void* handle_ = nullptr;
    DataBuffer data_;
    uint64_t maxEntrySize_ = kDefaultMaxZipEntrySize;
};

}  // namespace larch
