// Fuzz target: a ZIP package opened from memory, plain or deciphered with the archive key first,
// its entry index and the reads of its entries.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/services/fs/rc4.h"
#include "engine/services/fs/zip_package.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace larch::fuzz {

bool fuzzZipPackage(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    if (size < 1) return false;
    const bool keyed = (data[0] & 1) != 0;
    DataBuffer bytes;
    if (size > 1) bytes.assign(data + 1, size - 1);
    if (keyed) rc4Transform({bytes.data(), bytes.size()}, kFuzzArchiveKey);

    ZipPackage package;
    // Entries may declare any size; a small limit keeps one input from asking for a large block.
    package.setMaxEntrySize(8u << 20);
    if (!package.openMemory(std::move(bytes))) return false;

    std::vector<std::string> names;
    package.forEachEntry([&names](const std::string& name) {
        if (names.size() < 64) names.push_back(name);
    });
    require(names.size() == std::min<size_t>(package.entryCount(), 64), "the index lists its entries");
    for (const std::string& name : names) {
        require(package.contains(name), "a listed entry is contained");
        const ZipEntryStat stat = package.getEntryInfo(name);
        if (std::optional<DataBuffer> entry = package.read(name)) {
            require(entry->size() == stat.size, "a read entry has its declared size");
            if (!entry->empty()) require(entry->data()[entry->size()] == 0, "a read entry is followed by a NUL");
        }
    }
    constexpr std::string_view absent = "\x01" "absent";
    if (!package.contains(absent)) require(!package.read(absent).has_value(), "an absent entry reads as none");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzZipPackage)
