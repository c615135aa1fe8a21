// The URL response cache: freshness from the caching headers, two tiers of least recently used
// entries, one file per entry (a JSON head line, then the body).
#include "platform/foundation/url_session_cache.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/md5.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// Longest head line read back from a file: the headers are capped by the session as well.
constexpr std::size_t kMaxHeadBytes = 128 * 1024;

}  // namespace

// Moves the key's node to the front, marking it most recently used. splice relinks the node
// without copying it, so the iterator kept in index stays valid; an unknown key changes nothing.
void UrlSessionCache::Tier::touch(const std::string& key) {
    const auto found = index.find(key);
    if (found != index.end()) order.splice(order.begin(), order, found->second);
}

// An earlier size under the same key is taken off first, so it is not counted twice. With capacity
// 100 and used 90, adding 30 gives 120, and dropping an oldest entry of 50 leaves 70. The tier
// holds only keys and sizes: the caller must delete the data behind the returned keys, which
// include the new key when its size alone exceeds the capacity.
std::vector<std::string> UrlSessionCache::Tier::add(const std::string& key, std::size_t size) {
    remove(key);
    order.emplace_front(key, size);
    index[key] = order.begin();
    used += size;
    std::vector<std::string> dropped;
    while (used > capacity && !order.empty()) {
        dropped.push_back(order.back().first);
        remove(order.back().first);
    }
    return dropped;
}

void UrlSessionCache::Tier::remove(const std::string& key) {
    const auto found = index.find(key);
    if (found == index.end()) return;
    used -= found->second->second;
    // The key may be a reference into this very list node, as when add drops the oldest entry. It
    // is dead after this erase, so the index entry goes by iterator, not by key.
    order.erase(found->second);
    index.erase(found);
}

UrlSessionCache::UrlSessionCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::filesystem::path folder)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), folder_(std::move(folder)) {
    memory_.capacity = memoryCapacity_;
    // A capacity of 0 is what switches the disk tier off in lookup and store. It must be set
    // before loadFolder, whose add calls evict against it.
    disk_.capacity = folder_.empty() ? 0 : diskCapacity_;
    if (!folder_.empty()) loadFolder();
}

// Both lifetimes are gathered over the headers before one is chosen, so max-age wins over Expires
// in whatever order they come, while a forbidding directive ends the search at once. At now =
// 1000, "public, Max-Age=60" gives 1060.
std::optional<double> UrlSessionCache::freshUntil(std::span<const std::pair<std::string, std::string>> headers,
                                                  double now) {
    std::optional<double> maxAge;
    std::optional<double> expires;
    for (const auto& [name, value] : headers) {
        const std::string key = asciiLowered(name);
        if (key == "cache-control") {
            std::string_view rest = value;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                const std::string directive = asciiLowered(spaceTrimmed(rest.substr(0, comma)));
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
                if (directive == "no-store" || directive == "no-cache" || directive == "private") return std::nullopt;
                if (directive.starts_with("max-age=")) {
                    long long seconds = 0;
                    const char* first = directive.data() + 8;
                    const char* last = directive.data() + directive.size();
                    const auto [end, error] = std::from_chars(first, last, seconds);
                    // The rest of the directive must be a positive number to its last character:
                    // "max-age=60s", "max-age=0" and an overflowing value all mean no caching,
                    // even beside an Expires header in the future.
                    if (error != std::errc() || end != last || seconds <= 0) return std::nullopt;
                    maxAge = static_cast<double>(seconds);
                }
            }
        } else if (key == "pragma" && asciiLowered(spaceTrimmed(value)) == "no-cache") {
            return std::nullopt;
        } else if (key == "expires") {
            const time_t when = curl_getdate(value.c_str(), nullptr);
            if (when > 0) expires = static_cast<double>(when);
        }
    }
    if (maxAge) return now + *maxAge;
    if (expires && *expires > now) return expires;
    return std::nullopt;
}

std::filesystem::path UrlSessionCache::fileFor(const std::string& key) const { return folder_ / md5Hex(key); }

// Rebuilds the disk tier's sizes and order from the file times, without opening the files. A
// regular file found here counts as an entry and may be deleted, so the folder must hold nothing
// else. It runs only from the constructor, before another thread can use the object, so it takes
// no lock.
void UrlSessionCache::loadFolder() {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    struct Found {
        std::filesystem::path path;
        std::filesystem::file_time_type time;
        std::size_t size;
    };
    std::vector<Found> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (!entry.is_regular_file(error)) continue;
        files.push_back({entry.path(), entry.last_write_time(error), static_cast<std::size_t>(entry.file_size(error))});
    }
    // Oldest first, so the newest end up at the front; what does not fit goes.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.time < b.time; });
    for (const Found& file : files)
        for (const std::string& dropped : disk_.add(file.path.filename().string(), file.size))
            std::filesystem::remove(folder_ / dropped, error);
}

std::optional<CachedResponse> UrlSessionCache::lookup(std::string_view url, double now) {
    const std::string key(url);
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
        // There is no point in trying the disk after this: store writes the same time to both
        // tiers. An entry whose time equals now is already stale.
        if (found->second->freshUntil <= now) return std::nullopt;
        memory_.touch(key);
        return *found->second;
    }
    if (disk_.capacity == 0) return std::nullopt;
    const std::filesystem::path path = fileFor(key);
    const std::string name = path.filename().string();
    if (!disk_.index.contains(name)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string head;
    if (!in || !std::getline(in, head) || head.size() > kMaxHeadBytes) return std::nullopt;
    const nlohmann::json meta = nlohmann::json::parse(head, nullptr, false);
    // The file name is only a digest of the address, so the address in the head line decides
    // whether this is the right entry.
    if (!meta.is_object() || meta.value("url", "") != key) return std::nullopt;
    CachedResponse response;
    response.status = meta.value("status", 0L);
    response.freshUntil = meta.value("freshUntil", 0.0);
    if (response.freshUntil <= now) return std::nullopt;
    const auto headers = meta.find("headers");
    if (headers != meta.end() && headers->is_array())
        for (const auto& pair : *headers)
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
                response.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    disk_.touch(name);
    std::error_code error;
    // The new file time carries this use over to the next start, when loadFolder sorts by it. A
    // hit on disk is not copied into the memory tier.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), error);
    return response;
}

bool UrlSessionCache::store(std::string_view url, long status, std::span<const std::pair<std::string, std::string>> headers,
                            std::vector<std::uint8_t> body, double now) {
    if (status != 200) return false;
    const std::optional<double> fresh = freshUntil(headers, now);
    if (!fresh) return false;
    auto response = std::make_shared<CachedResponse>();
    response->status = status;
    response->headers.assign(headers.begin(), headers.end());
    response->body = std::move(body);
    response->freshUntil = *fresh;
    const std::string key(url);
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [name, value] : response->headers) pairs.push_back({name, value});
    // dump without indentation escapes line breaks inside strings, so the head stays one line and
    // getline in lookup stops exactly where the body begins.
    const std::string head =
        nlohmann::json{{"url", key}, {"status", status}, {"freshUntil", *fresh}, {"headers", pairs}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::size_t size = head.size() + response->body.size();

    std::lock_guard lock(mutex_);
    bool kept = false;
    // entries_ and the memory tier must hold the same keys, so they change together. The old copy
    // goes even if the new one proves too big, or lookup would go on serving it.
    entries_.erase(key);
    memory_.remove(key);
    // With a capacity of 1000000 bytes the largest entry taken is 50000, head line included. An
    // entry this small is never among those its own add drops.
    if (size <= memory_.capacity / 20) {
        for (const std::string& dropped : memory_.add(key, size)) entries_.erase(dropped);
        entries_[key] = response;
        kept = true;
    }
    const std::filesystem::path path = fileFor(key);
    const std::string name = path.filename().string();
    std::error_code error;
    disk_.remove(name);
    std::filesystem::remove(path, error);
    if (disk_.capacity > 0 && size <= disk_.capacity / 20) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
        out.write(reinterpret_cast<const char*>(response->body.data()), static_cast<std::streamsize>(response->body.size()));
        // Only a file written without error enters the index; a failed one is deleted. Older files
        // go after the write, so the folder can briefly exceed its capacity.
        if (out.flush()) {
            for (const std::string& dropped : disk_.add(name, size)) std::filesystem::remove(folder_ / dropped, error);
            kept = true;
        } else {
            out.close();
            std::filesystem::remove(path, error);
        }
    }
    return kept;
}

std::size_t UrlSessionCache::memoryUsage() const {
    std::lock_guard lock(mutex_);
    return memory_.used;
}

std::size_t UrlSessionCache::diskUsage() const {
    std::lock_guard lock(mutex_);
    return disk_.used;
}

}  // namespace platform
