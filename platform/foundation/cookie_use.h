// Which cookies a session keeps when servers set more than it holds: as a browser keeps them, at
// most kMaxCookiesPerHost a host and kMaxKeptCookies in all, the least recently used going first.
// A cookie is used when it goes with a request and when a server sets it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr size_t kMaxCookiesPerHost = 180;

class CookieUse {
public:
    // Cookie lines (the store's tab-separated form) used in the order given, before any later use:
    // the file keeps them least recently used first.
    void load(const std::vector<std::string>& lines);

    struct Kept {
        // Least recently used first.
        std::vector<std::string> lines;
        // Evicted, for the store to forget.
        std::vector<std::string> dropped;
    };
    // `lines`: every cookie of the store now, after a request to `url`. The ones that went with it
    // count as used, then the ones its answer set or changed; the least recently used beyond the
    // caps are dropped.
    Kept update(const std::vector<std::string>& lines, std::string_view url, int64_t nowSeconds);

private:
    struct Use {
        uint64_t at = 0;
        std::string line;
    };
    // By domain, path and name.
    std::map<std::string, Use> uses_;
    uint64_t clock_ = 0;
};

// What of a request's URL decides its cookies: the host in lower case (an IPv6 one in brackets),
// the path without query, and whether the cookies marked secure may go there. An empty host when
// the URL has none.
struct CookieUrl {
    std::string host;
    std::string_view path;
    bool secure = false;
};
CookieUrl cookieUrlOf(std::string_view url);

// True when the cookie of `line` goes with a request to `url` (domain, path, secure, expiry).
bool cookieGoesTo(std::string_view line, std::string_view url, int64_t nowSeconds);

}  // namespace platform
