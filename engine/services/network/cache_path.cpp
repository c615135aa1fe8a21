// Cache paths: one escape per byte class so that any URL maps to a safe relative file name.
#include "engine/services/network/cache_path.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>

namespace larch {
namespace {

// Turns a URL into a relative file path of the shape scheme/host/path, with a query set off by
// "#/". makeCachePath appends every part to one string through escapeCacheName, and copies that
// string before the query goes on. A long query is replaced by its md5Hex digest. The two helpers
// at the end split paths into views of their argument, so the argument must outlive the result.
bool alwaysEscaped(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr("\"*:<>?\\|", c) != nullptr;
}

void appendEscape(unsigned char c, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "#0";
    out += kHex[c & 0x0F];
}

}  // namespace

void escapeCacheName(const char* text, int mode, std::string& out) {
    if (!text) return;
    const size_t length = std::strlen(text);
    bool segmentStart = true;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool last = i + 1 == length;
        if (alwaysEscaped(c) || (c == '/' && mode == 1)) {
            appendEscape(c, out);
            segmentStart = false;
        } else if (c == '.' || c == ' ') {
            // A dot or space is escaped only at a segment's edge, so no segment can come out as
            // "." or "..": the path "/../a" gives "#/#0E#0E/a", while the dot in "b.png" stays.
            if (segmentStart || last || (mode == 2 && text[i + 1] == '/')) {
                appendEscape(c, out);
            } else {
                out += static_cast<char>(c);
            }
            segmentStart = false;
        } else if (c == '/') {
            // A slash where a segment would be empty gets "#" first, so "/a//b" becomes "#/a/#/b"
            // without empty directory names.
            out += segmentStart ? "#/" : "/";
            segmentStart = true;
        } else {
            out += static_cast<char>(c);
            segmentStart = false;
        }
    }
}

CachePath makeCachePath(const Url& url) {
    CachePath result;
    std::string& text = result.full;
    escapeCacheName(url.scheme(), 1, text);
    text += '/';
    escapeCacheName(url.host(), 1, text);
    text += '/';
    if (url.path() && *url.path()) escapeCacheName(url.path(), 2, text);
    if (text.back() == '/') text += "#index";
    // Taken after "#index" is added but before the query, so both names share this prefix.
    result.queryLess = text;
    if (const char* query = url.query()) {
        text += "#/";
        const size_t length = std::strlen(query);
        if (length < 32) {
            escapeCacheName(query, 1, text);
        } else {
            text += md5Hex({reinterpret_cast<const uint8_t*>(query), length});
        }
    }
    // Reached with a query that is present but empty, or when md5Hex failed and returned "".
    if (text.back() == '/') text += "#null";
    return result;
}

std::string md5Hex(std::span<const uint8_t> bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string_view parentDirectory(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string_view lastPathSegment(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

}  // namespace larch
