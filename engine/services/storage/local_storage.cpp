// localStorage in the game's user-defaults suite.
#include "engine/core/logger.h"
#include "engine/services/storage/storage_backend.h"
#include "platform/foundation/user_defaults.h"

namespace larch {

// Holds localStorage items as strings in one user-defaults suite that is kept in memory and
// written out after every change. setItem, removeItem and clear edit the suite and end in
// synchronizeOrReload, whose answer they pass on; getItem and usedUnits read the suite in memory.
// The folder and identification stay as members because a failed write rebuilds the suite from
// them.
LocalStorage::LocalStorage(std::string preferencesFolder, std::string_view identification)
    : preferencesFolder_(std::move(preferencesFolder)),
      identification_(identification),
      defaults_(std::make_unique<platform::UserDefaults>(preferencesFolder_, identification_)) {}

// Defined here, where UserDefaults is a complete type: the header only forward-declares it, and
// the unique_ptr needs the full type to delete it.
LocalStorage::~LocalStorage() = default;

std::string LocalStorage::getItemKeyList() {
    LARCH_LOGE("LocalStorage::getItemKeyList");
    return {};
}

bool LocalStorage::synchronizeOrReload() {
    if (defaults_->synchronize()) return true;
    LARCH_LOGE("LocalStorage: could not write %s", defaults_->filePath().c_str());
    // The file still holds what was stored before the change.
    defaults_ = std::make_unique<platform::UserDefaults>(preferencesFolder_, identification_);
    return false;
}

bool LocalStorage::setItem(std::string_view key, std::string_view value) {
    defaults_->setString(key, value);
    return synchronizeOrReload();
}

std::optional<std::string> LocalStorage::getItem(std::string_view key) {
    return defaults_->stringForKey(key);
}

bool LocalStorage::removeItem(std::string_view key) {
    // A key that is not there is no failure: the answer then depends on the synchronize alone.
    if (defaults_->hasObject(key)) defaults_->removeObject(key);
    return synchronizeOrReload();
}

bool LocalStorage::clear() {
    for (const std::string& key : defaults_->keys()) defaults_->removeObject(key);
    return synchronizeOrReload();
}

int64_t LocalStorage::usedUnits() {
    int64_t used = 0;
    for (const std::string& key : defaults_->keys()) {
        const std::optional<std::string> value = defaults_->stringForKey(key);
        // A key whose value does not come back as a string still counts with its own length.
        used += utf16Units(key) + (value ? utf16Units(*value) : 0);
    }
    return used;
}

}  // namespace larch
