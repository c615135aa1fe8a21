// An ordered list of mounted packages behind one mutex, searched in mount order.
#pragma once

#include "engine/services/fs/zip_package.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace larch {

class ZipPackageList {
public:
    ZipPackageList() = default;
    ~ZipPackageList() { clear(); }
    ZipPackageList(const ZipPackageList&) = delete;
    ZipPackageList& operator=(const ZipPackageList&) = delete;

    // An absolute path with an empty key is opened in place; anything else is read whole
    // (relative: mounted packages, then the bundle), deciphered with the key when it is
    // not empty, and opened from memory. Appends on success; the list is unchanged otherwise.
    bool addWithKey(std::string_view path, std::string_view key);
    bool add(std::string_view path) { return addWithKey(path, {}); }

    bool contains(std::string_view name) const;
    // The first successful read in mount order; a package whose copy is absent or damaged is
    // passed over. The lock is held through the decompression.
    std::optional<DataBuffer> read(std::string_view name);
    // From the first package whose index has the name; zeros when none has it.
    ZipEntryStat getEntryInfo(std::string_view name) const;
    void clear();
    size_t size() const;

    // Applies to packages added afterwards.
    void setMaxEntrySize(uint64_t limit);

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ZipPackage>> packages_;
    uint64_t maxEntrySize_ = kDefaultMaxZipEntrySize;
};

}  // namespace larch
