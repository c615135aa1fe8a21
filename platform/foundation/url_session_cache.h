// A response cache for URL sessions: successful GET responses that their caching headers allow
// ("Cache-Control: max-age", else "Expires"; never "no-store", "no-cache" or "private") are kept in
// memory and in files of one folder, each tier within its byte capacity, the least recently used
// going first. A fresh entry answers a later GET of the same address without the network. Any
// thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

struct CachedResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    // Seconds since 1970 until which the response may be served without asking the server.
    double freshUntil = 0;
};

class UrlSessionCache {
public:
    // `folder` is created when missing; an empty folder keeps nothing on disk.
    UrlSessionCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path folder);

    // The fresh response stored for the address at `now` (seconds since 1970), or none.
    std::optional<CachedResponse> lookup(std::string_view url, double now);
    // Keeps a 200 response when its headers allow; a tier takes an entry of at most a twentieth of
    // its capacity. False when it was kept nowhere.
    bool store(std::string_view url, long status, std::span<const std::pair<std::string, std::string>> headers,
               std::vector<std::uint8_t> body, double now);
    // Until when the headers let a response received at `now` be served; none when not at all.
    static std::optional<double> freshUntil(std::span<const std::pair<std::string, std::string>> headers, double now);

    std::size_t memoryUsage() const;
    std::size_t diskUsage() const;
    std::size_t memoryCapacity() const { return memoryCapacity_; }
    std::size_t diskCapacity() const { return diskCapacity_; }

private:
    struct Tier {
        std::size_t capacity = 0;
        std::size_t used = 0;
        // Most recently used first: the key and the entry's size.
        std::list<std::pair<std::string, std::size_t>> order;
        std::unordered_map<std::string, std::list<std::pair<std::string, std::size_t>>::iterator> index;
        void touch(const std::string& key);
        // Adds the key's size, then names the keys dropped to stay within the capacity.
        std::vector<std::string> add(const std::string& key, std::size_t size);
        void remove(const std::string& key);
    };
    std::filesystem::path fileFor(const std::string& key) const;
    void loadFolder();

    std::size_t memoryCapacity_;
    std::size_t diskCapacity_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    Tier memory_;
    Tier disk_;
    std::unordered_map<std::string, std::shared_ptr<const CachedResponse>> entries_;
};

}  // namespace platform
