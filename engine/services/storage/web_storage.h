// localStorage and sessionStorage of the running game, as the engine core and the script API call
// them. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larch {

// Chooses the storage identification (option "wx.identification" in runtime modes 1 and 2, else
// the URL's host) and opens its stores.
void openWebStorage(std::string_view urlOrIdentification);
// Forgets the current sessionStorage map and closes localStorage. Called by the context's stop.
void closeWebStorage();

// {"limitSize":10240,"currentSize":<KiB>,"keys":[...]}
std::string localStorageGetItemKeyList();
void localStorageSetItem(std::string_view key, std::string_view value);
std::optional<std::string> localStorageGetItem(std::string_view key);
void localStorageRemoveItem(std::string_view key);
void localStorageClear();

void sessionStorageSetItem(std::string_view key, std::string_view value);
std::optional<std::string> sessionStorageGetItem(std::string_view key);
void sessionStorageRemoveItem(std::string_view key);
void sessionStorageClear();

}  // namespace larch
