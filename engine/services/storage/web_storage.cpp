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
    int64_t usedUnits = 0;
};

// Session maps outlive engine contexts by design: a reload finds its sessionStorage again.
struct WebStorageState {
    std::unordered_map<std::string, SessionMap> sessionTable;
    SessionMap* currentSession = nullptr;
    std::unique_ptr<StorageBackend> backend;
    // Writes the backend could not reach (its database did not open, or is locked): kept for the
    // run so that the page goes on; a key with no value was removed. unsavedClear hides every
    // item of the backend, as a clear() kept only here.
    std::unordered_map<std::string, std::optional<std::string>> unsaved;
    bool unsavedClear = false;
    // What the store holds in UTF-16 code units, counted once at the open and kept up to date by
    // every write.
    int64_t localUsedUnits = 0;
    int64_t quotaUnits = 0;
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
int64_t storageQuotaUnits() {
    const NativeContext* context = NativeContext::current();
    if (context && context->mode != 0) return int64_t{SqliteStorage::kLimitSizeKiB} * 1024;
    return int64_t{5} * 1024 * 1024;
}

int64_t itemUnits(std::string_view key, std::string_view value) { return utf16Units(key) + utf16Units(value); }

// A write the backend could not reach is kept in memory when the store cannot be reached at all;
// false when the disk refused it (as a browser, the page is told).
bool keepUnreached(WebStorageState& state, std::string_view key, std::optional<std::string_view> value) {
    if (!state.backend->unreachable()) return false;
    if (state.unsaved.empty() && !state.unsavedClear)
        LARCH_LOGW("localStorage cannot reach its database: its changes are kept in memory for this run");
    state.unsaved[std::string(key)] = value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
    return true;
}

// The usage after storing the item in place of `replaced`; none when it would pass the quota. A
// write that does not grow the usage is always taken, so an over-full store can still shrink.
std::optional<int64_t> usageAfterSet(int64_t used, int64_t quota, std::string_view key, std::string_view value,
                                     const std::string* replaced) {
    const int64_t after = used - (replaced ? itemUnits(key, *replaced) : 0) + itemUnits(key, value);
    if (after > quota && after > used) {
        LARCH_LOGW("storage quota of %lld characters reached: %lld characters not stored",
                   static_cast<long long>(quota), static_cast<long long>(itemUnits(key, value)));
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

int64_t utf16Units(std::string_view utf8) {
    // Every byte but a continuation byte starts a character; one of four bytes needs two units.
    int64_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void openWebStorage(std::string_view urlOrIdentification) {
    WebStorageState& state = webStorage();
    const std::string identification = storageIdentification(urlOrIdentification);
    auto [entry, inserted] = state.sessionTable.try_emplace(identification);
    if (inserted) entry->second.items.max_load_factor(1.0f);
    state.currentSession = &entry->second;
    state.backend.reset();
    state.backend = makeBackend(identification);
    state.unsaved.clear();
    state.unsavedClear = false;
    state.localUsedUnits = state.backend->usedUnits();
    state.quotaUnits = storageQuotaUnits();
}

void closeWebStorage() {
    WebStorageState& state = webStorage();
    state.currentSession = nullptr;
    state.backend.reset();
    state.unsaved.clear();
    state.unsavedClear = false;
    state.localUsedUnits = 0;
}

// The item functions are called only while storage is open; a call outside that does nothing
// rather than touch a missing store.
std::string localStorageGetItemKeyList() {
    StorageBackend* backend = webStorage().backend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

std::optional<std::string> localStorageGetItem(std::string_view key) {
    WebStorageState& state = webStorage();
    if (!state.backend) return std::nullopt;
    if (const auto it = state.unsaved.find(std::string(key)); it != state.unsaved.end()) return it->second;
    return state.unsavedClear ? std::nullopt : state.backend->getItem(key);
}

bool localStorageSetItem(std::string_view key, std::string_view value) {
    WebStorageState& state = webStorage();
    if (!state.backend) return false;
    const std::optional<std::string> replaced = localStorageGetItem(key);
    const std::optional<int64_t> after =
        usageAfterSet(state.localUsedUnits, state.quotaUnits, key, value, replaced ? &*replaced : nullptr);
    if (!after) return false;
    if (state.backend->setItem(key, value)) {
        state.unsaved.erase(std::string(key));
    } else if (!keepUnreached(state, key, value)) {
        return false;
    }
    state.localUsedUnits = *after;
    return true;
}

bool localStorageRemoveItem(std::string_view key) {
    WebStorageState& state = webStorage();
    if (!state.backend) return false;
    const std::optional<std::string> removed = localStorageGetItem(key);
    if (state.backend->removeItem(key)) {
        state.unsaved.erase(std::string(key));
    } else if (!keepUnreached(state, key, std::nullopt)) {
        return false;
    }
    if (removed) state.localUsedUnits -= itemUnits(key, *removed);
    return true;
}

bool localStorageClear() {
    WebStorageState& state = webStorage();
    if (!state.backend) return false;
    const bool cleared = state.backend->clear();
    if (!cleared && !state.backend->unreachable()) return false;
    state.unsaved.clear();
    state.unsavedClear = !cleared;
    state.localUsedUnits = 0;
    return true;
}

bool sessionStorageSetItem(std::string_view key, std::string_view value) {
    WebStorageState& state = webStorage();
    SessionMap* map = state.currentSession;
    if (!map) return false;
    const auto it = map->items.find(std::string(key));
    const std::optional<int64_t> after = usageAfterSet(map->usedUnits, state.quotaUnits, key, value,
                                                       it == map->items.end() ? nullptr : &it->second);
    if (!after) return false;
    map->items[std::string(key)] = std::string(value);
    map->usedUnits = *after;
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
    map->usedUnits -= itemUnits(key, it->second);
    map->items.erase(it);
}

void sessionStorageClear() {
    if (SessionMap* map = webStorage().currentSession) {
        map->items.clear();
        map->usedUnits = 0;
    }
}

}  // namespace larch
