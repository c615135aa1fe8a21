// Least-recently-used keeping of a session's cookies, by host and in all.
#include "platform/foundation/cookie_use.h"

#include "platform/foundation/ascii_text.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "platform/foundation/cookie_file.h"
#include "platform/foundation/cookie_store.h"
#include "platform/foundation/ipv4_host.h"

namespace platform {
namespace {

// domain, subdomains, path, secure, expiry, name, value; empty when the line is not a cookie.
struct Fields {
    std::string_view domain, subdomains, path, secure, expiry, name;
};

bool split(std::string_view line, Fields& out) {
    std::array<std::string_view, 7> fields;
    if (!splitCookieLine(line, fields)) return false;
    out = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    return true;
}

std::string_view hostOf(const Fields& fields) {
    std::string_view host = fields.domain;
    if (host.starts_with('.')) host.remove_prefix(1);
    return host;
}

// A cookie with an expiry of its own that has passed: the store drops it at its next use.
bool expired(const Fields& fields, int64_t nowSeconds) {
    int64_t expiry = 0;
    const auto [end, error] = std::from_chars(fields.expiry.data(), fields.expiry.data() + fields.expiry.size(), expiry);
    return error != std::errc() || (expiry != 0 && expiry <= nowSeconds);
}

// Every host a browser counts as loopback: 127.0.0.0/8, ::1, localhost and the names under it.
bool isLoopback(std::string_view host) {
    if (host == "[::1]" || host == "localhost" || host.ends_with(".localhost")) return true;
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    for (size_t at = 0; at <= host.size(); ++parts) {
        const size_t dot = std::min(host.find('.', at), host.size());
        const std::string_view part = host.substr(at, dot - at);
        int value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() || value > 255)
            return false;
        at = dot + 1;
    }
    return parts == 4;
}

}  // namespace

CookieUrl cookieUrlOf(std::string_view url) {
    CookieUrl out;
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return out;
    std::string_view rest = url.substr(scheme + 3);
    const size_t slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos || rest[slash] != '/' ? "/" : rest.substr(slash);
    out.path = path.substr(0, path.find_first_of("?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) authority = authority.substr(0, authority.find(']') + 1);
    else authority = authority.substr(0, authority.find(':'));
    // An IPv4 address in any form a URL allows has the cookies of the address a browser reads.
    out.host = asciiLowered(authority);
    if (std::optional<std::string> dotted = dottedIpv4Host(out.host)) out.host = std::move(*dotted);
    // Loopback is trusted as https is, so a page served from it keeps its secure cookies.
    out.secure = asciiLowered(url.substr(0, scheme)) == "https" || isLoopback(out.host);
    return out;
}

bool cookieGoesTo(std::string_view line, std::string_view url, int64_t nowSeconds) {
    Fields fields;
    if (!split(line, fields) || expired(fields, nowSeconds)) return false;
    const CookieUrl where = cookieUrlOf(url);
    if (where.host.empty() || (fields.secure == "TRUE" && !where.secure)) return false;
    const std::string& host = where.host;
    const std::string_view path = where.path;
    const std::string domain = asciiLowered(hostOf(fields));
    const bool hostMatches = host == domain || (fields.subdomains == "TRUE" && host.size() > domain.size() &&
                                                host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
    if (!hostMatches) return false;
    if (path == fields.path) return true;
    return path.starts_with(fields.path) && (fields.path.ends_with('/') || path[fields.path.size()] == '/');
}

void CookieUse::load(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        Fields fields;
        if (split(line, fields)) uses_[cookieKeyOf(line)] = {++clock_, line};
    }
}

CookieUse::Kept CookieUse::update(const std::vector<std::string>& lines, std::string_view url, int64_t nowSeconds) {
    std::map<std::string, Use> now;
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::pair<uint64_t, std::string>> sent;
    for (const std::string& line : lines) {
        Fields fields;
        if (!split(line, fields) || expired(fields, nowSeconds)) continue;
        std::string key = cookieKeyOf(line);
        const auto known = uses_.find(key);
        if (known == uses_.end() || known->second.line != line) {
            set.emplace_back(std::move(key), line);
            continue;
        }
        if (cookieGoesTo(line, url, nowSeconds)) sent.emplace_back(known->second.at, key);
        now[key] = {known->second.at, line};
    }
    // Sent together, they keep their order among themselves (the older use first, as a browser
    // ranks cookies used at one time by their age); set by the answer, after the request went.
    std::sort(sent.begin(), sent.end());
    for (const auto& [at, key] : sent) now[key].at = ++clock_;
    for (auto& [key, line] : set) now[key] = {++clock_, std::move(line)};

    std::vector<std::pair<uint64_t, const std::string*>> order;
    order.reserve(now.size());
    for (const auto& [key, use] : now) order.emplace_back(use.at, &key);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The most recent first, within each host's cap and the count and file caps.
    Kept kept;
    std::map<std::string, size_t, std::less<>> perHost;
    size_t count = 0;
    size_t bytes = 0;
    std::vector<const std::string*> keep;
    for (const auto& [at, key] : order) {
        const std::string& line = now[*key].line;
        Fields fields;
        split(line, fields);
        const std::string host = asciiLowered(hostOf(fields));
        size_t& ofHost = perHost[host];
        const size_t size = line.size() + 1;
        if (ofHost >= kMaxCookiesPerHost || count >= kMaxKeptCookies || bytes + size > kMaxCookieFile) {
            kept.dropped.push_back(line);
            continue;
        }
        ++ofHost;
        ++count;
        bytes += size;
        keep.push_back(key);
    }
    std::map<std::string, Use> remembered;
    for (auto key = keep.rbegin(); key != keep.rend(); ++key) {
        kept.lines.push_back(now[**key].line);
        remembered.emplace(**key, now[**key]);
    }
    uses_ = std::move(remembered);
    return kept;
}

}  // namespace platform
