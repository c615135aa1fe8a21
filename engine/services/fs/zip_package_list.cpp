// Mounting and mount-order lookups of packages; reads and deciphering happen outside the lock.
#include "engine/services/fs/zip_package_list.h"

#include "engine/core/logger.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/fs/rc4.h"

namespace larch {

namespace {

// The package as addWithKey opens it; none when it does not open.
std::unique_ptr<ZipPackage> openPackage(std::string_view path, std::string_view key, uint64_t limit) {
    // The limit is set before either open call, so it is in force from the moment the package has
    // an index.
    auto package = std::make_unique<ZipPackage>();
    package->setMaxEntrySize(limit);
    if (key.empty() && !path.empty() && path.front() == '/') {
        // A NUL inside the name would end it early for a C file API, and a different file could be
        // opened than the one asked for.
        if (path.find('\0') != std::string_view::npos) return nullptr;
        if (!package->openFile(std::string(path))) return nullptr;
    } else {
        DataBuffer bytes = FileSystem::readFile(path, true);
        // A file that is missing, unreadable or empty ends here, since an empty buffer cannot hold
        // a ZIP directory.
        if (bytes.empty()) return nullptr;
        rc4Transform({bytes.data(), bytes.size()}, key);
        if (!package->openMemory(std::move(bytes))) return nullptr;
    }
    return package;
}

}  // namespace

bool ZipPackageList::addWithKey(std::string_view path, std::string_view key) {
    uint64_t limit;
    {
        std::lock_guard guard(mutex_);
        limit = maxEntrySize_;
    }
    // No lock is held here because a relative path is looked up in the mounted packages, which can
    // lead back into this list; taking a std::mutex twice on one thread is undefined. The limit
    // was copied above, so a setMaxEntrySize made during the open misses this package.
    std::unique_ptr<ZipPackage> package = openPackage(path, key, limit);
    if (!package) return false;
    std::lock_guard guard(mutex_);
    // Two adds running at once are mounted in the order they finish opening, and that order
    // decides which copy of a name wins.
    packages_.push_back(std::move(package));
    return true;
}

bool ZipPackageList::opensWithKey(std::string_view path, std::string_view key) {
    return openPackage(path, key, kDefaultMaxZipEntrySize) != nullptr;
}

bool ZipPackageList::contains(std::string_view name) const {
    std::lock_guard guard(mutex_);
    for (const auto& package : packages_)
        if (package->contains(name)) return true;
    return false;
}

std::optional<DataBuffer> ZipPackageList::read(std::string_view name, ByteBudget::Hold* hold) {
    std::lock_guard guard(mutex_);
    for (const auto& package : packages_) {
        if (!package->contains(name)) continue;
        if (hold) {
            // The declared size is charged before anything is inflated, so a refusal costs no
            // memory. With the default budget of 1 GiB, two held entries of 512 MiB fill it and a
            // third is refused until one hold is given up.
            auto taken = readBudget_.tryTake(package->getEntryInfo(name).size);
            if (!taken) {
                // The name is a string_view without a guaranteed NUL, hence the explicit length.
                LARCH_LOGE("zip entry [%.*s] refused: %llu bytes of package reads are in flight",
                           static_cast<int>(name.size()), name.data(),
                           static_cast<unsigned long long>(readBudget_.held()));
                // A refusal ends the whole search; later packages are not tried, unlike after a
                // damaged copy.
                return std::nullopt;
            }
            *hold = std::move(*taken);
        }
        if (auto bytes = package->read(name)) return bytes;
        // This copy gave no bytes, so its share of the budget goes back before the next package is
        // charged for its own.
        if (hold) hold->reset();
    }
    return std::nullopt;
}

ZipEntryStat ZipPackageList::getEntryInfo(std::string_view name) const {
    std::lock_guard guard(mutex_);
    for (const auto& package : packages_)
        if (package->contains(name)) return package->getEntryInfo(name);
    return {};
}

std::optional<ZipEntryStat> ZipPackageList::getReadableEntryInfo(std::string_view name) {
    std::lock_guard guard(mutex_);
    // The first check of an entry inflates it with the lock held, so other lookups wait for it;
    // later checks use the remembered health.
    for (const auto& package : packages_)
        if (package->isReadable(name)) return package->getEntryInfo(name);
    return std::nullopt;
}

void ZipPackageList::clear() {
    std::lock_guard guard(mutex_);
    packages_.clear();
}

size_t ZipPackageList::size() const {
    std::lock_guard guard(mutex_);
    return packages_.size();
}

void ZipPackageList::setMaxEntrySize(uint64_t limit) {
    std::lock_guard guard(mutex_);
    maxEntrySize_ = limit;
}

}  // namespace larch
