// URL parsing: the parts are cut out of the owned text by writing NUL bytes into it.
#include "engine/core/url.h"

#include "platform/foundation/url_host.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace larch {
namespace {

bool urlIsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view urlSkipBlanks(std::string_view text) {
    while (!text.empty() && urlIsBlank(text.front())) text.remove_prefix(1);
    return text;
}

char urlLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool urlSchemeIsValid(const char* scheme) {
    if (!(scheme[0] >= 'a' && scheme[0] <= 'z')) return false;
    for (const char* c = scheme + 1; *c; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '+' ||
                        *c == '-' || *c == '.';
        if (!ok) return false;
    }
    return true;
}

// The schemes whose hosts a browser reads as names or addresses (not "file", whose host names no peer).
bool urlSchemeHasNetworkHost(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// A browser reads a backslash as "/" before the query of these schemes' URLs (paths written on Windows).
bool urlSchemeReadsBackslashAsSlash(std::string_view scheme) {
    return urlSchemeHasNetworkHost(scheme) || scheme == "file";
}

void urlBackslashesToSlashes(char* text, size_t length) {
    for (size_t i = 0; i < length && text[i] != '?' && text[i] != '#'; ++i)
        if (text[i] == '\\') text[i] = '/';
}

}  // namespace

void Url::assign(std::string_view text) {
    text_.assign(text);
    scheme_ = host_ = path_ = query_ = fragment_ = kNone;
    hostRefused_ = false;
    parse();
}

void Url::parse() {
    char* base = text_.data();
    const size_t length = text_.size();
    size_t start = 0;
    while (start < length && urlIsBlank(base[start])) ++start;
    char* colon = static_cast<char*>(std::memchr(base + start, ':', length - start));
    if (!colon) return;
    *colon = '\0';
    size_t rest = static_cast<size_t>(colon - base) + 1;
    for (char* c = base + start; *c; ++c) *c = urlLowerAscii(*c);
    const bool schemeValid = urlSchemeIsValid(base + start);
    if (schemeValid && urlSchemeReadsBackslashAsSlash(base + start))
        urlBackslashesToSlashes(base + rest, length - rest);
    if (base[rest] == '/' && base[rest + 1] == '/') rest += 2;  // text_ ends in a NUL
    host_ = rest;
    if (!schemeValid) return;
    scheme_ = start;

    // The rest ends at the first NUL (the text's own end).
    const size_t restEnd = rest + std::strlen(base + rest);
    auto cutAt = [&](char separator, size_t end) -> size_t {
        char* found = static_cast<char*>(std::memchr(base + rest, separator, end - rest));
        if (!found) return kNone;
        *found = '\0';
        return static_cast<size_t>(found - base) + 1;
    };
    fragment_ = cutAt('#', restEnd);
    query_ = cutAt('?', rest + std::strlen(base + rest));
    path_ = cutAt('/', rest + std::strlen(base + rest));
    if (path_ != kNone) removeDotSegments();

    // The host follows the last "@", as a browser reads user information holding one.
    char* host = base + host_;
    if (char* at = std::strrchr(host, '@')) host = at + 1;
    for (char* c = host; *c; ++c) *c = urlLowerAscii(*c);
    if (urlSchemeHasNetworkHost(base + scheme_)) hostRefused_ = !writeCanonicalHost(static_cast<size_t>(host - base));
}

// The host takes the form a browser writes ("%31%32%37.0.0.1", "127.1" and "127.0.0.1." are all
// "127.0.0.1"): the transfer connects to that host, and cookies and storage see one origin for all
// its spellings. A host a browser's URL reader fails on is refused.
bool Url::writeCanonicalHost(size_t nameStart) {
    const char* start = text_.c_str() + nameStart;
    // An IPv6 address runs to its closing bracket; only a port may follow it.
    const char* close = *start == '[' ? std::strchr(start, ']') : nullptr;
    const size_t length = close ? static_cast<size_t>(close - start) + 1 : std::strcspn(start, ":");
    if (close && start[length] != '\0' && start[length] != ':') return false;
    const std::string_view name(start, length);
    // As a browser's reader: a port is digits up to 65535 (none written is none).
    if (start[length] == ':') {
        const std::string_view port(start + length + 1);
        if (port.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const size_t digits = port.find_first_not_of('0');
        if (digits != std::string_view::npos && (port.size() - digits > 5 || std::stoul(std::string(port)) > 65535))
            return false;
    }
    // A network URL names a host ("http://" and "http://:80/x" name none).
    if (name.empty() && (start[length] == ':' || path_ == kNone || text_[path_] == '\0')) return false;
    const std::optional<std::string> canonical = platform::canonicalUrlHost(name);
    if (!canonical) return false;
    if (*canonical == name) return true;
    text_.replace(nameStart, length, *canonical);
    // The parts after the host moved with its new length.
    for (size_t* part : {&path_, &query_, &fragment_})
        if (*part != kNone && *part > nameStart) *part = *part - length + canonical->size();
    return true;
}

bool isHttpUrl(std::string_view text) {
    const auto startsWithNoCase = [text](std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}

namespace {

// 1 for a "." segment, 2 for "..", 0 otherwise; with `escaped`, "%2e" (any case) counts as a dot,
// as a browser reads a URL's path.
int dotSegment(std::string_view segment, bool escaped) {
    int dots = 0;
    while (!segment.empty()) {
        if (segment.front() == '.') {
            segment.remove_prefix(1);
        } else if (escaped && segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' &&
                   (segment[2] == 'e' || segment[2] == 'E')) {
            segment.remove_prefix(3);
        } else {
            return 0;
        }
        if (++dots > 2) return 0;
    }
    return dots;
}

std::string removeDots(std::string_view path, bool escaped) {
    std::vector<std::string_view> kept;
    bool trailingSlash = false;
    size_t begin = 0;
    for (;;) {
        const size_t slash = path.find('/', begin);
        const bool last = slash == std::string_view::npos;
        const std::string_view segment = path.substr(begin, last ? std::string_view::npos : slash - begin);
        const int dots = dotSegment(segment, escaped);
        if (dots == 1) {
            trailingSlash = last;
        } else if (dots == 2) {
            if (!kept.empty()) kept.pop_back();
            trailingSlash = last;
        } else {
            kept.push_back(segment);
            trailingSlash = false;
        }
        if (last) break;
        begin = slash + 1;
    }
    std::string result;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) result += '/';
        result += kept[i];
    }
    if (trailingSlash && !kept.empty()) result += '/';
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string removeDotSegments(std::string_view path) { return removeDots(path, false); }

std::optional<std::string> decodeLocalPath(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const int high = path[i] == '%' && i + 2 < path.size() ? hexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(path[i + 2]) : -1;
        if (low < 0) {
            // Not an escape: kept as it is, as a browser keeps it.
            decoded += path[i];
            continue;
        }
        const char c = static_cast<char>(high * 16 + low);
        if (c == '/' || c == '\0') return std::nullopt;
        decoded += c;
        i += 2;
    }
    for (size_t begin = 0; begin <= decoded.size();) {
        const size_t slash = std::min(decoded.find('/', begin), decoded.size());
        if (dotSegment(std::string_view(decoded).substr(begin, slash - begin), false) != 0) return std::nullopt;
        begin = slash + 1;
    }
    return decoded;
}

void Url::removeDotSegments() {
    char* path = text_.data() + path_;
    const std::string result = removeDots(path, true);
    // Never longer than the original, so it fits in place.
    std::memcpy(path, result.c_str(), result.size() + 1);
}

std::string Url::writtenHost() const {
    if (!host()) return "";
    const std::string_view host(this->host());
    const size_t at = host.rfind('@');
    const size_t nameStart = at == std::string_view::npos ? 0 : at + 1;
    const size_t close = host.find(']', nameStart);
    const size_t colon = host.find(':', close == std::string_view::npos ? nameStart : close);
    if (colon == std::string_view::npos) return std::string(host);
    std::string out(host.substr(0, colon));
    std::string_view port = host.substr(colon + 1);
    if (port.empty()) return out;
    // Only a network scheme's port is known to be a number.
    if (port.find_first_not_of("0123456789") != std::string_view::npos) return std::string(host);
    port.remove_prefix(std::min(port.find_first_not_of('0'), port.size() - 1));
    if (port.size() > 5) return std::string(host);
    const unsigned long value = std::stoul(std::string(port));
    const std::string_view scheme(this->scheme() ? this->scheme() : "");
    const long defaultPort = scheme == "http" || scheme == "ws"       ? 80
                             : scheme == "https" || scheme == "wss" ? 443
                             : scheme == "ftp"                      ? 21
                                                                    : -1;
    if (static_cast<long>(value) != defaultPort) out += ":" + std::to_string(value);
    return out;
}

std::string Url::toString() const {
    std::string out;
    if (scheme()) {
        out += scheme();
        out += "://";
    }
    if (host()) out += host();
    out += '/';
    if (path() && *path()) out += path();
    if (query()) {
        out += '?';
        out += query();
    }
    return out;
}

void Url::removeLastPathSegment() {
    if (path_ == kNone) return;
    char* path = text_.data() + path_;
    char* slash = std::strrchr(path, '/');
    if (slash) {
        slash[1] = '\0';
    } else {
        path_ = kNone;
    }
}

Url Url::fromRelative(std::string_view base, std::string_view reference) {
    reference = urlSkipBlanks(reference);
    Url result(reference);
    // An absolute reference stands for itself, valid or not.
    if (result.scheme_ != kNone) return result;
    Url baseUrl(base);
    if (!baseUrl.valid()) return baseUrl;
    std::string owned(reference);
    if (urlSchemeReadsBackslashAsSlash(baseUrl.scheme())) urlBackslashesToSlashes(owned.data(), owned.size());
    reference = owned;
    std::string text;
    if (reference.substr(0, 2) == "//") {
        text = std::string(baseUrl.scheme()) + ":" + std::string(reference);
    } else if (!reference.empty() && reference.front() == '/') {
        baseUrl.path_ = baseUrl.query_ = baseUrl.fragment_ = kNone;
        text = baseUrl.toString() + std::string(reference.substr(1));
    } else if (reference.empty() || reference.front() == '?' || reference.front() == '#') {
        // No path: the base's own document, with the base's query unless the reference brings one.
        baseUrl.fragment_ = kNone;
        if (!reference.empty() && reference.front() == '?') baseUrl.query_ = kNone;
        text = baseUrl.toString() + std::string(reference);
    } else {
        baseUrl.query_ = baseUrl.fragment_ = kNone;
        baseUrl.removeLastPathSegment();
        text = baseUrl.toString() + std::string(reference);
    }
    result.assign(text);
    return result;
}

}  // namespace larch
