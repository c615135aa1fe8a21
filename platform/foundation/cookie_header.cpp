// Set-Cookie read into store lines, and the Cookie header built from them, as a browser does both.
#include "platform/foundation/cookie_header.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/cookie_date.h"
#include "platform/foundation/cookie_file.h"
#include "platform/foundation/cookie_use.h"

#include <libpsl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>

namespace platform {
namespace {

// Control characters end a browser's reading of a cookie; a tab would also split the store line.
bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool isAddress(std::string_view host) {
    return host.starts_with('[') || (!host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos);
}

// The directory of the request's path, as a cookie without a Path attribute takes it.
std::string_view defaultPath(std::string_view path) {
    if (!path.starts_with('/')) return "/";
    const size_t last = path.rfind('/');
    return last == 0 ? "/" : path.substr(0, last);
}

// Seconds from now given as a decimal (a sign allowed), clamped to the store's range; nothing for
// a value that is not one.
std::optional<int64_t> maxAgeExpiry(std::string_view value, int64_t nowSeconds) {
    const bool negative = value.starts_with('-');
    if (negative) value.remove_prefix(1);
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    if (negative) return 1;
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error == std::errc::result_out_of_range || seconds > std::numeric_limits<int64_t>::max() - nowSeconds)
        return std::numeric_limits<int64_t>::max();
    return seconds <= 0 ? 1 : nowSeconds + seconds;
}

// A name under which anyone may register (co.uk, github.io): a cookie for it would go to every
// site below it. The list is read once and never changes.
bool isPublicSuffix(const std::string& domain) {
    struct PslFree {
        void operator()(psl_ctx_t* psl) const { psl_free(psl); }
    };
    static const std::unique_ptr<psl_ctx_t, PslFree> list(psl_latest(nullptr));
    return list && psl_is_public_suffix2(list.get(), domain.c_str(), PSL_TYPE_ANY) != 0;
}

}  // namespace

std::string cookieLineOf(std::string_view setCookie, std::string_view url, int64_t nowSeconds) {
    const CookieUrl where = cookieUrlOf(url);
    if (where.host.empty()) return {};
    const size_t end = setCookie.find(';');
    const std::string_view pair = setCookie.substr(0, end);
    // Without '=' the pair is a value with no name, as a browser takes it.
    const size_t equals = pair.find('=');
    const std::string_view name = equals == std::string_view::npos ? "" : spaceTrimmed(pair.substr(0, equals));
    const std::string_view value = spaceTrimmed(equals == std::string_view::npos ? pair : pair.substr(equals + 1));
    if ((name.empty() && value.empty()) || name.size() + value.size() > kMaxCookieNameValue || hasControl(name) ||
        hasControl(value))
        return {};
    // Sent bare, such a value would read as a prefixed name the server trusts, or as a cookie of
    // the name before its '=' (a browser refuses both).
    if (name.empty() && (asciiLowered(value.substr(0, 9)) == "__secure-" || asciiLowered(value.substr(0, 7)) == "__host-" ||
                         value.find('=') != std::string_view::npos))
        return {};

    std::optional<int64_t> byMaxAge;
    std::optional<int64_t> byDate;
    std::string domain;
    std::string_view path;
    bool secure = false;
    bool httpOnly = false;
    for (size_t at = end; at != std::string_view::npos && at < setCookie.size();) {
        const size_t next = setCookie.find(';', at + 1);
        const std::string_view attribute = setCookie.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        at = next;
        const size_t sign = attribute.find('=');
        const std::string key = asciiLowered(spaceTrimmed(attribute.substr(0, sign)));
        const std::string_view text = sign == std::string_view::npos ? "" : spaceTrimmed(attribute.substr(sign + 1));
        if (key == "max-age") {
            if (auto expiry = maxAgeExpiry(text, nowSeconds)) byMaxAge = expiry;
        } else if (key == "expires") {
            if (auto expiry = cookieDateSeconds(text)) byDate = expiry;
        } else if (key == "domain" && !text.empty()) {
            domain = asciiLowered(text.starts_with('.') ? text.substr(1) : text);
        } else if (key == "path") {
            // A browser ignores a path longer than it keeps.
            path = text.starts_with('/') && text.size() <= kMaxCookiePath ? text : std::string_view();
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        }
    }

    // A domain must hold the host, and be more than a top-level name; an address only names itself.
    // A public suffix as the domain is refused, unless it is the host itself: then the cookie stays
    // with that host alone.
    bool subdomains = false;
    if (!domain.empty() && !isAddress(where.host) && isPublicSuffix(domain)) {
        if (domain != where.host) return {};
        domain.clear();
    }
    if (!domain.empty() && domain != where.host) {
        const bool holds = !isAddress(where.host) && where.host.ends_with(domain) &&
                           where.host[where.host.size() - domain.size() - 1] == '.';
        if (!holds || domain.find('.') == std::string::npos) return {};
        subdomains = true;
    } else if (!domain.empty() && !isAddress(where.host)) {
        subdomains = true;
    }
    if (path.empty()) path = defaultPath(where.path);
    if (secure && !where.secure) return {};
    // The prefixes bind in any case, as a server may read the name without it.
    const std::string lowered = asciiLowered(name.substr(0, 9));
    if (lowered.starts_with("__secure-") && !secure) return {};
    if (lowered.starts_with("__host-") && (!secure || !domain.empty() || path != "/")) return {};
    if (hasControl(path) || hasControl(where.host)) return {};

    const int64_t expiry = byMaxAge ? *byMaxAge : byDate ? *byDate : 0;
    std::string line = httpOnly ? "#HttpOnly_" : "";
    const std::string& owner = domain.empty() ? where.host : domain;
    line += subdomains ? "." + owner : owner;
    line += subdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += path;
    line += secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(expiry);
    line += '\t';
    line += name;
    line += '\t';
    line += value;
    return line.size() > kMaxCookieLine ? std::string() : line;
}

std::string cookieHeaderFor(const std::vector<std::string>& lines, std::string_view url, int64_t nowSeconds) {
    struct Sent {
        size_t pathLength;
        std::string_view name;
        std::string_view value;
    };
    std::vector<Sent> sent;
    for (const std::string& line : lines) {
        std::array<std::string_view, 7> fields;
        if (!cookieGoesTo(line, url, nowSeconds) || !splitCookieLine(line, fields)) continue;
        sent.push_back({fields[2].size(), fields[5], fields[6]});
    }
    std::stable_sort(sent.begin(), sent.end(), [](const Sent& a, const Sent& b) { return a.pathLength > b.pathLength; });
    // Past the bound the longest go first, so that short ones (a login) are always sent.
    const auto bytesOf = [](const Sent& cookie) {
        return cookie.name.size() + (cookie.name.empty() ? 0 : 1) + cookie.value.size() + 2;
    };
    size_t total = 0;
    for (const Sent& cookie : sent) total += bytesOf(cookie);
    std::vector<bool> left(sent.size(), false);
    if (total > kMaxCookieHeader) {
        std::vector<size_t> bySize(sent.size());
        for (size_t i = 0; i < sent.size(); ++i) bySize[i] = i;
        // Of equal ones, the last sent goes first.
        std::sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) {
            return bytesOf(sent[a]) != bytesOf(sent[b]) ? bytesOf(sent[a]) > bytesOf(sent[b]) : a > b;
        });
        for (size_t i = 0; i < bySize.size() && total > kMaxCookieHeader; ++i) {
            left[bySize[i]] = true;
            total -= bytesOf(sent[bySize[i]]);
        }
    }
    std::string header;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (left[i]) continue;
        if (!header.empty()) header += "; ";
        // A nameless cookie goes as its value alone.
        if (!sent[i].name.empty()) {
            header += sent[i].name;
            header += '=';
        }
        header += sent[i].value;
    }
    return header;
}

}  // namespace platform
