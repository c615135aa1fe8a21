// The process's table of named listeners. The shell uses one event, "observerDidFinishLaunch",
// which ties a logout in the platform bridge to the re-login of the application delegate.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr const char* kObserverDidFinishLaunch = "observerDidFinishLaunch";

class VARorurodi {
public:
    using Listener = std::function<void(const std::string& data)>;
    // Listeners have no identity of their own: adding one answers the id that removes it.
    using ListenerId = std::uint64_t;

    // The process's one table, made on first use.
    static VARorurodi& shareInstance();

    VARorurodi() = default;
    VARorurodi(const VARorurodi&) = delete;
    VARorurodi& operator=(const VARorurodi&) = delete;

    // Appended to the name's list; a listener added twice runs twice.
    ListenerId addEventListener(std::string_view name, Listener listener);
    // Every listener of the name, in the order added; listeners added or removed meanwhile take
    // effect at the next call.
    void callEventListener(std::string_view name, const std::string& data);
    // False when the name has no such listener.
    bool removeEventListener(std::string_view name, ListenerId id);
    std::size_t listenerCount(std::string_view name) const;

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::map<std::string, std::vector<Entry>, std::less<>> callbackDict_;
    ListenerId nextId_ = 1;
};

}  // namespace app
