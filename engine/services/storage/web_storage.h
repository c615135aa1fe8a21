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
// The writes answer false when the change is not stored: storage is closed, the item would pass
// the storage's quota, or the write did not reach the disk. What was stored before then stays.
bool localStorageSetItem(std::string_view key, std::string_view value);
std::optional<std::string> localStorageGetItem(std::string_view key);
bool localStorageRemoveItem(std::string_view key);
bool localStorageClear();

// The same quota holds for the session map, which lives in memory only.
bool sessionStorageSetItem(std::string_view key, std::string_view value);
std::optional<std::string> sessionStorageGetItem(std::string_view key);
void sessionStorageRemoveItem(std::string_view key);
void sessionStorageClear();

}  // namespace larch
