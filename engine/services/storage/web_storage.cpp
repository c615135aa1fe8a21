// The open web storage of the running game: the session table for the process, the current
// session map and the current localStorage backend. Main thread only.
#include "engine/services/storage/web_storage.h"

#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/url.h"
#include "engine/services/fs/file_system.h"
#include "engine/services/storage/storage_backend.h"
#include "platform/foundation/app_folders.h"

#include <memory>
#include <unordered_map>

namespace larch {
namespace {

struct SessionMap {
    std::unordered_map<std::string, std::string> items;
    int64_t usedBytes = 0;
};

// Session maps outlive engine contexts by design: a reload finds its sessionStorage again.
struct WebStorageState {
    std::unordered_map<std::string, SessionMap> sessionTable;
    SessionMap* currentSession = nullptr;
    std::unique_ptr<StorageBackend> backend;
    // What the backend holds, counted once at the open and kept up to date by every write.
    int64_t localUsedBytes = 0;
    int64_t quotaBytes = 0;
};

WebStorageState& webStorage() {
    static WebStorageState state;
    return state;
}

std::string storageIdentification(std::string_view url) {
    const NativeContext* context = NativeContext::current();
    if (context && context->mode != 0) {
        const char* option = Options::getString("wx.identification");
        return option ? option : "";
    }
    const Url parsed(url);
    if (!parsed.valid() || !parsed.host()) return "";
    // The host keeps its port ("host:port", lower-cased by the parser); user information goes.
    const std::string_view host = parsed.host();
    const size_t at = host.rfind('@');
    return std::string(at == std::string_view::npos ? host : host.substr(at + 1));
}

// Web pages get what browsers allow an origin; mini-games the storage size their key list reports.
int64_t storageQuotaBytes() {
    const NativeContext* context = NativeContext::current();
    if (context && context->mode != 0) return int64_t{SqliteStorage::kLimitSizeKiB} * 1024;
    return int64_t{5} * 1024 * 1024;
}

int64_t itemBytes(std::string_view key, std::string_view value) {
    return static_cast<int64_t>(key.size() + value.size());
}

// The usage after storing the item in place of `replaced`; none when it would pass the quota. A
// write that does not grow the usage is always taken, so an over-full store can still shrink.
std::optional<int64_t> usageAfterSet(int64_t used, int64_t quota, std::string_view key, std::string_view value,
                                     const std::string* replaced) {
    const int64_t after = used - (replaced ? itemBytes(key, *replaced) : 0) + itemBytes(key, value);
    if (after > quota && after > used) {
        LARCH_LOGW("storage quota of %lld bytes reached: %lld bytes not stored", static_cast<long long>(quota),
                   static_cast<long long>(itemBytes(key, value)));
        return std::nullopt;
    }
    return after;
}

std::unique_ptr<StorageBackend> makeBackend(const std::string& identification) {
    if (const char* option = Options::getString("localStorageDb")) {
        std::string path = option;
        if (!IOSPlatform::isAbsolutePath(path)) path = FileSystem::getRoot() + path;
        IOSPlatform::makeParentDirectories(path);
        return std::make_unique<SqliteStorage>(std::move(path));
    }
    return std::make_unique<LocalStorage>(
        platform::AppFolders::fromEnvironment().library() + "/Preferences", identification);
}

}  // namespace

void openWebStorage(std::string_view urlOrIdentification) {
    WebStorageState& state = webStorage();
    const std::string identification = storageIdentification(urlOrIdentification);
    auto [entry, inserted] = state.sessionTable.try_emplace(identification);
    if (inserted) entry->second.items.max_load_factor(1.0f);
    state.currentSession = &entry->second;
    state.backend.reset();
    state.backend = makeBackend(identification);
    state.localUsedBytes = state.backend->usedBytes();
    state.quotaBytes = storageQuotaBytes();
}

void closeWebStorage() {
    WebStorageState& state = webStorage();
    state.currentSession = nullptr;
    state.backend.reset();
    state.localUsedBytes = 0;
}

// The item functions are called only while storage is open; a call outside that does nothing
// rather than touch a missing store.
std::string localStorageGetItemKeyList() {
    StorageBackend* backend = webStorage().backend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

bool localStorageSetItem(std::string_view key, std::string_view value) {
    WebStorageState& state = webStorage();
    if (!state.backend) return false;
    const std::optional<std::string> replaced = state.backend->getItem(key);
    const std::optional<int64_t> after =
        usageAfterSet(state.localUsedBytes, state.quotaBytes, key, value, replaced ? &*replaced : nullptr);
    if (!after || !state.backend->setItem(key, value)) return false;
    state.localUsedBytes = *after;
    return true;
}

std::optional<std::string> localStorageGetItem(std::string_view key) {
    StorageBackend* backend = webStorage().backend.get();
    return backend ? backend->getItem(key) : std::nullopt;
}

bool localStorageRemoveItem(std::string_view key) {
    WebStorageState& state = webStorage();
    if (!state.backend) return false;
    const std::optional<std::string> removed = state.backend->getItem(key);
    if (!state.backend->removeItem(key)) return false;
    if (removed) state.localUsedBytes -= itemBytes(key, *removed);
    return true;
}

bool localStorageClear() {
    WebStorageState& state = webStorage();
    if (!state.backend || !state.backend->clear()) return false;
    state.localUsedBytes = 0;
    return true;
}

bool sessionStorageSetItem(std::string_view key, std::string_view value) {
    WebStorageState& state = webStorage();
    SessionMap* map = state.currentSession;
    if (!map) return false;
    const auto it = map->items.find(std::string(key));
    const std::optional<int64_t> after = usageAfterSet(map->usedBytes, state.quotaBytes, key, value,
                                                       it == map->items.end() ? nullptr : &it->second);
    if (!after) return false;
    map->items[std::string(key)] = std::string(value);
    map->usedBytes = *after;
    return true;
}

std::optional<std::string> sessionStorageGetItem(std::string_view key) {
    SessionMap* map = webStorage().currentSession;
    if (!map) return std::nullopt;
    const auto it = map->items.find(std::string(key));
    if (it == map->items.end()) return std::nullopt;
    return it->second;
}

void sessionStorageRemoveItem(std::string_view key) {
    SessionMap* map = webStorage().currentSession;
    if (!map) return;
    const auto it = map->items.find(std::string(key));
    if (it == map->items.end()) return;
    map->usedBytes -= itemBytes(key, it->second);
    map->items.erase(it);
}

void sessionStorageClear() {
    if (SessionMap* map = webStorage().currentSession) {
        map->items.clear();
        map->usedBytes = 0;
    }
}

}  // namespace larch
