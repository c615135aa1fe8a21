// localStorage in the game's user-defaults suite.
#include "engine/core/logger.h"
#include "engine/services/storage/storage_backend.h"
#include "platform/foundation/user_defaults.h"

namespace larch {

LocalStorage::LocalStorage(std::string preferencesFolder, std::string_view identification)
    : defaults_(std::make_unique<platform::UserDefaults>(std::move(preferencesFolder), identification)) {}

LocalStorage::~LocalStorage() = default;

std::string LocalStorage::getItemKeyList() {
    LARCH_LOGE("LocalStorage::getItemKeyList");
    return {};
}

void LocalStorage::setItem(std::string_view key, std::string_view value) {
    defaults_->setString(key, value);
    defaults_->synchronize();
}

std::optional<std::string> LocalStorage::getItem(std::string_view key) {
    return defaults_->stringForKey(key);
}

void LocalStorage::removeItem(std::string_view key) {
    if (defaults_->hasObject(key)) defaults_->removeObject(key);
    defaults_->synchronize();
}

void LocalStorage::clear() {
    for (const std::string& key : defaults_->keys()) defaults_->removeObject(key);
    defaults_->synchronize();
}

}  // namespace larch
