// Stand-in: web storage is not built yet. Nothing is stored: every get answers none, the key list
// is empty, and writes are dropped. The first use logs one INFO line saying so.
#include "engine/services/storage/web_storage.h"

#include "engine/core/logger.h"

#include <atomic>

namespace larch {
namespace {

std::atomic<bool> gWebStorageAnnounced{false};

void announceWebStorageStandIn() {
    if (!gWebStorageAnnounced.exchange(true)) {
        LARCH_LOGI("web storage not available: localStorage and sessionStorage keep nothing");
    }
}

}  // namespace

void openWebStorage(std::string_view) { announceWebStorageStandIn(); }

void closeWebStorage() {}

std::string localStorageGetItemKeyList() {
    announceWebStorageStandIn();
    return "{\"limitSize\":10240,\"currentSize\":0,\"keys\":[]}";
}

void localStorageSetItem(std::string_view, std::string_view) { announceWebStorageStandIn(); }

std::optional<std::string> localStorageGetItem(std::string_view) {
    announceWebStorageStandIn();
    return std::nullopt;
}

void localStorageRemoveItem(std::string_view) {}

void localStorageClear() {}

void sessionStorageSetItem(std::string_view, std::string_view) { announceWebStorageStandIn(); }

std::optional<std::string> sessionStorageGetItem(std::string_view) {
    announceWebStorageStandIn();
    return std::nullopt;
}

void sessionStorageRemoveItem(std::string_view) {}

void sessionStorageClear() {}

}  // namespace larch
