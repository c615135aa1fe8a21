// An ordered list of mounted packages behind one mutex, searched in mount order.
#pragma once

#include "engine/services/fs/byte_budget.h"
#include "engine/services/fs/zip_package.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace larch {

// Twice the largest entry, so two reads of the largest size still run side by side.
inline constexpr uint64_t kDefaultZipReadBudget = 2 * kDefaultMaxZipEntrySize;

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
    // Whether addWithKey would mount the file; the list is not touched.
    static bool opensWithKey(std::string_view path, std::string_view key);

    bool contains(std::string_view name) const;
    // The first successful read in mount order; a package whose copy is absent or damaged is
    // passed over. The lock is held through the decompression. With a hold, the entry's size is
    // first taken from the in-flight read budget into it, for as long as the caller keeps the
    // bytes; a read the budget cannot take now is refused (none) and logged.
    std::optional<DataBuffer> read(std::string_view name, ByteBudget::Hold* hold = nullptr);
    // From the first package whose index has the name; zeros when none has it.
    ZipEntryStat getEntryInfo(std::string_view name) const;
    // From the first package whose copy can be read (ZipPackage::isReadable); none when no
    // package has a readable copy.
    std::optional<ZipEntryStat> getReadableEntryInfo(std::string_view name);
    void clear();
    size_t size() const;

    // Applies to packages added afterwards.
    void setMaxEntrySize(uint64_t limit);
    // Bytes that reads with a hold may keep in flight together.
    void setReadBudget(uint64_t limit) { readBudget_.setLimit(limit); }
    uint64_t readBytesInFlight() const { return readBudget_.held(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<ZipPackage>> packages_;
    uint64_t maxEntrySize_ = kDefaultMaxZipEntrySize;
    ByteBudget readBudget_{kDefaultZipReadBudget};
};

}  // namespace larch
