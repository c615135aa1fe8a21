// The open web storage of the running game: the session table for the process, the current
// session map and the current localStorage backend. Main thread only.
#include "engine/services/storage/web_storage.h"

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

using SessionMap = std::unordered_map<std::string, std::string>;

// Session maps outlive engine contexts by design: a reload finds its sessionStorage again.
struct WebStorageState {
    std::unordered_map<std::string, SessionMap> sessionTable;
    SessionMap* currentSession = nullptr;
    std::unique_ptr<StorageBackend> backend;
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
    if (inserted) entry->second.max_load_factor(1.0f);
    state.currentSession = &entry->second;
    state.backend.reset();
    state.backend = makeBackend(identification);
}

void closeWebStorage() {
    WebStorageState& state = webStorage();
    state.currentSession = nullptr;
    state.backend.reset();
}

// The item functions are called only while storage is open; a call outside that does nothing
// rather than touch a missing store.
std::string localStorageGetItemKeyList() {
    StorageBackend* backend = webStorage().backend.get();
    return backend ? backend->getItemKeyList() : std::string();
}

void localStorageSetItem(std::string_view key, std::string_view value) {
    if (StorageBackend* backend = webStorage().backend.get()) backend->setItem(key, value);
}

std::optional<std::string> localStorageGetItem(std::string_view key) {
    StorageBackend* backend = webStorage().backend.get();
    return backend ? backend->getItem(key) : std::nullopt;
}

void localStorageRemoveItem(std::string_view key) {
    if (StorageBackend* backend = webStorage().backend.get()) backend->removeItem(key);
}

void localStorageClear() {
    if (StorageBackend* backend = webStorage().backend.get()) backend->clear();
}

void sessionStorageSetItem(std::string_view key, std::string_view value) {
    if (SessionMap* map = webStorage().currentSession) (*map)[std::string(key)] = std::string(value);
}

std::optional<std::string> sessionStorageGetItem(std::string_view key) {
    SessionMap* map = webStorage().currentSession;
    if (!map) return std::nullopt;
    const auto it = map->find(std::string(key));
    if (it == map->end()) return std::nullopt;
    return it->second;
}

void sessionStorageRemoveItem(std::string_view key) {
    if (SessionMap* map = webStorage().currentSession) map->erase(std::string(key));
}

void sessionStorageClear() {
    if (SessionMap* map = webStorage().currentSession) map->clear();
}

}  // namespace larch
