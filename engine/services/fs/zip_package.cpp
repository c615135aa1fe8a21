// ZipPackage over minizip's unzip interface, with a memory reader for packages held in memory.
#include "engine/services/fs/zip_package.h"

#include "engine/core/logger.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace larch {

namespace {

// Indexes a zip's entries once, on opening, and later jumps to an entry by its saved
// central-directory position instead of scanning. openFile and openMemory differ in the I/O
// functions they give minizip; after that both work through handle_. read and isReadable enter
// through openEntry and record the outcome as the entry's health, so an entry found damaged is not
// tried again. The handle has one current entry at a time, so calls that open entries must not
// overlap.
voidpf ZCALLBACK zipMemoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK zipMemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }
// Nothing is released here: the source belongs to the ZipPackage, which frees it after unzClose.
int ZCALLBACK zipMemoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK zipMemoryError(voidpf, voidpf) { return 0; }

uLong ZCALLBACK zipMemoryRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* source = static_cast<ZipMemorySource*>(stream);
    // A position at or past the end yields 0 instead of an unsigned wrap. With size 10 and
    // position 8, a request for 4 bytes copies 2.
    uint64_t available = source->position < source->size ? source->size - source->position : 0;
    uint64_t count = std::min<uint64_t>(size, available);
    if (count) std::memcpy(buf, source->bytes + source->position, count);
    source->position += count;
    return static_cast<uLong>(count);
}

ZPOS64_T ZCALLBACK zipMemoryTell(voidpf, voidpf stream) {
    return static_cast<ZipMemorySource*>(stream)->position;
}

long ZCALLBACK zipMemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* source = static_cast<ZipMemorySource*>(stream);
    uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = source->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = source->size; break;
        default: return -1;
    }
    // Written as a subtraction so that base + offset cannot overflow. With size 100 and base 60,
    // offset 40 reaches the end and is allowed, while 50 fails because 60 > 50.
    if (offset > source->size || base > source->size - offset) return -1;
    source->position = base + offset;
    return 0;
}

}  // namespace

ZipPackage::ZipPackage() = default;

ZipPackage::~ZipPackage() { close(); }

bool ZipPackage::openFile(const std::string& path) {
    close();
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    handle_ = unzOpen2_64(path.c_str(), &functions);
    // Success means that the archive opened; the index may still be empty.
    if (handle_) buildIndex();
    return handle_ != nullptr;
}

bool ZipPackage::openMemory(DataBuffer bytes) {
    close();
    // minizip reads straight from this buffer through memorySource_, so both must stay in place
    // until close().
    data_ = std::move(bytes);
    memorySource_ = std::make_unique<ZipMemorySource>();
    memorySource_->bytes = data_.data();
    memorySource_->size = data_.size();
    memorySource_->position = 0;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = zipMemoryOpen;
    functions.zread_file = zipMemoryRead;
    functions.zwrite_file = zipMemoryWrite;
    functions.ztell64_file = zipMemoryTell;
    functions.zseek64_file = zipMemorySeek;
    functions.zclose_file = zipMemoryClose;
    functions.zerror_file = zipMemoryError;
    functions.opaque = memorySource_.get();
    if (data_.size() > 0) handle_ = unzOpen2_64(memorySource_.get(), &functions);
    if (!handle_) {
        // Also drops the buffer and source that were set up for the failed open.
        close();
        return false;
    }
    buildIndex();
    return true;
}

void ZipPackage::close() {
    entries_.clear();
    // Must come before the resets below, since unzClose still calls the close callback with the
    // memory source.
    if (handle_) unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
    memorySource_.reset();
    data_.clear();
}

void ZipPackage::buildIndex() {
    auto file = static_cast<unzFile>(handle_);
    std::vector<char> name(2048);
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(file, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        // A name longer than the buffer arrives cut, so the buffer grows to the declared length
        // and the entry is queried again. It stays grown for the entries that follow.
        if (info.size_filename > name.size()) {
            name.resize(info.size_filename);
            if (unzGetCurrentFileInfo64(file, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
                continue;
        }
        std::string entryName(name.data(), std::min<size_t>(info.size_filename, name.size()));
        // Names ending in '/' are folders and stay out of the index, so contains() is false for
        // them.
        if (entryName.empty() || entryName.back() == '/') continue;
        unz64_file_pos position;
        if (unzGetFilePos64(file, &position) != UNZ_OK) continue;
        ZipEntryInfo entry;
        entry.positionInCentralDirectory = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        entry.uncompressedSize = info.uncompressed_size;
        entry.dosDateTime = static_cast<uint32_t>(info.dosDate);
        // With duplicate names the first entry in the central directory wins, as try_emplace
        // leaves an existing key alone.
        entries_.try_emplace(std::move(entryName), entry);
    }
}

bool ZipPackage::contains(std::string_view name) const { return entries_.find(name) != entries_.end(); }

// On success the entry is left open in minizip, and the caller must close it with
// unzCloseCurrentFile. The pointer leads into entries_ and is valid until close().
ZipEntryInfo* ZipPackage::openEntry(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end() || !handle_) return nullptr;
    ZipEntryInfo& entry = it->second;
    if (entry.health == ZipEntryHealth::kUnreadable) return nullptr;
    // The SIZE_MAX test keeps size + 1 in read() from wrapping to 0.
    if (entry.uncompressedSize > maxEntrySize_ || entry.uncompressedSize >= SIZE_MAX) {
        LARCH_LOGE("zip entry [%.*s] declares %llu bytes, over the limit", static_cast<int>(name.size()), name.data(),
                   static_cast<unsigned long long>(entry.uncompressedSize));
        entry.health = ZipEntryHealth::kUnreadable;
        return nullptr;
    }
    auto file = static_cast<unzFile>(handle_);
    unz64_file_pos position{entry.positionInCentralDirectory, entry.fileNumber};
    if (unzGoToFilePos64(file, &position) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) {
        entry.health = ZipEntryHealth::kUnreadable;
        return nullptr;
    }
    return &entry;
}

std::optional<DataBuffer> ZipPackage::read(std::string_view name) {
    ZipEntryInfo* entry = openEntry(name);
    if (!entry) return std::nullopt;
    auto file = static_cast<unzFile>(handle_);
    const auto size = static_cast<size_t>(entry->uncompressedSize);
    auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
    // Running out of memory says nothing about the entry, so its health is left alone and a later
    // read may succeed.
    if (!block) {
        unzCloseCurrentFile(file);
        return std::nullopt;
    }
    size_t total = 0;
    bool failed = false;
    while (total < size) {
        // Pieces of at most 1 GiB keep the count within the int that unzReadCurrentFile returns.
        unsigned chunk = static_cast<unsigned>(std::min<size_t>(size - total, 1u << 30));
        int got = unzReadCurrentFile(file, block + total, chunk);
        if (got < 0) failed = true;
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    // The close stands first so that it runs whatever the read gave; it also reports a CRC
    // mismatch.
    if (unzCloseCurrentFile(file) != UNZ_OK || failed || total != size) {
        std::free(block);
        entry->health = ZipEntryHealth::kUnreadable;
        return std::nullopt;
    }
    entry->health = ZipEntryHealth::kReadable;
    block[size] = 0;
    DataBuffer result;
    result.adopt(block, size);
    return result;
}

bool ZipPackage::isReadable(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end() || !handle_) return false;
    // A known verdict is reused, so the full decompression below is not repeated for an entry
    // already judged.
    if (it->second.health != ZipEntryHealth::kUnknown) return it->second.health == ZipEntryHealth::kReadable;
    ZipEntryInfo* entry = openEntry(name);
    if (!entry) return false;
    auto file = static_cast<unzFile>(handle_);
    // Decompressed piece by piece and thrown away, so checking a large entry does not need memory
    // for all of it.
    std::vector<uint8_t> chunk(64 * 1024);
    uint64_t total = 0;
    int got = 0;
    // minizip stops at the declared size; data that ends early shows as a short total, a wrong
    // CRC as a failed close.
    while ((got = unzReadCurrentFile(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0)
        total += static_cast<uint64_t>(got);
    const bool readable = unzCloseCurrentFile(file) == UNZ_OK && got == 0 && total == entry->uncompressedSize;
    entry->health = readable ? ZipEntryHealth::kReadable : ZipEntryHealth::kUnreadable;
    return readable;
}

ZipEntryStat ZipPackage::getEntryInfo(std::string_view name) const {
    auto it = entries_.find(name);
    // An unknown name gives a default stat, not an error; callers that must tell the two apart
    // need contains().
    if (it == entries_.end() || !handle_) return {};
    return {it->second.uncompressedSize, it->second.dosDateTime};
}

}  // namespace larch
