// The listener table.
#include "app/event_observer.h"

#include "engine/core/logger.h"
#include "platform/foundation/secret_masking.h"

#include <algorithm>

namespace app {

VARorurodi& VARorurodi::shareInstance() {
    static VARorurodi instance;
    return instance;
}

// One counter serves all names, so an id is unique across the table and 0 is not given out.
// Removal still looks the id up under the name it was added with.
VARorurodi::ListenerId VARorurodi::addEventListener(std::string_view name, Listener listener) {
    LARCH_LOGI("addObserver :%s", __func__);
    const ListenerId id = nextId_++;
    auto found = callbackDict_.find(name);
    // The string key is built only for a new name; the find above compares the view directly.
    if (found == callbackDict_.end()) found = callbackDict_.emplace(std::string(name), std::vector<Entry>{}).first;
    found->second.push_back({id, std::move(listener)});
    return id;
}

// Only the log line gets the masked text; listeners receive the data unchanged.
void VARorurodi::callEventListener(std::string_view name, const std::string& data) {
    LARCH_LOGI("callObserver :%s,%s", __func__, platform::maskSecrets(data).c_str());
    const auto found = callbackDict_.find(name);
    if (found == callbackDict_.end()) return;
    // A copy: a listener may add or remove listeners (the re-login rebuilds the engine).
    const std::vector<Entry> listeners = found->second;
    for (const Entry& entry : listeners) {
        // Adding accepts an empty function, and calling one would throw std::bad_function_call.
        if (entry.listener) entry.listener(data);
    }
}

bool VARorurodi::removeEventListener(std::string_view name, ListenerId id) {
    const auto found = callbackDict_.find(name);
    if (found == callbackDict_.end()) return false;
    auto& list = found->second;
    const auto entry = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    if (entry == list.end()) return false;
    // Erasing keeps the others in order. A list that becomes empty stays in the map and counts as
    // 0.
    list.erase(entry);
    return true;
}

std::size_t VARorurodi::listenerCount(std::string_view name) const {
    const auto found = callbackDict_.find(name);
    return found == callbackDict_.end() ? 0 : found->second.size();
}

}  // namespace app
