// Host reading in a browser's order: escapes, then width and case, then the checks and the address.
#include "platform/foundation/url_host.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/ipv4_host.h"
#include "platform/foundation/percent_encoding.h"

#include <arpa/inet.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

// The text between the brackets: eight groups of up to four hex digits, one "::" standing for the
// groups left out, and an IPv4 address of four parts (as a URL writes one) allowed for the last two.
bool urlHostIsIpv6(std::string_view text) {
    int reserved = 0;
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        const size_t colon = text.rfind(':', dot);
        if (colon == std::string_view::npos) return false;
        const std::string_view address = text.substr(colon + 1);
        if (std::count(address.begin(), address.end(), '.') != 3 || address.ends_with('.') ||
            !dottedIpv4Host(address)) {
            return false;
        }
        // The groups before it, without the colon that ends them unless it ends a "::".
        text = text.substr(0, text.substr(0, colon + 1).ends_with("::") ? colon + 1 : colon);
        reserved = 2;
    }
    int pieces = reserved;
    bool compressed = false;
    size_t p = 0;
    // The "::" counts as one group at least, as a browser counts it.
    if (text.starts_with("::")) {
        p = 2;
        compressed = true;
        ++pieces;
    } else if (text.starts_with(':')) {
        return false;
    }
    while (p < text.size()) {
        if (pieces >= 8) return false;
        if (text[p] == ':') {
            if (compressed) return false;
            compressed = true;
            ++p;
            ++pieces;
            continue;
        }
        size_t length = 0;
        while (length < 4 && p + length < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[p + length]))) {
            ++length;
        }
        if (length == 0) return false;
        p += length;
        ++pieces;
        if (p < text.size()) {
            if (text[p] != ':') return false;
            ++p;
            if (p == text.size()) return false;
        }
    }
    return compressed ? pieces <= 8 : pieces == 8;
}

// As a browser writes an address: groups in hex without leading zeros, the longest run of two or
// more zero groups (the first of equals) as "::". "[0:0::1]" is "[::1]".
std::string writtenIpv6(const std::string& bracketed) {
    unsigned char bytes[16];
    const std::string inner = bracketed.substr(1, bracketed.size() - 2);
    if (inet_pton(AF_INET6, inner.c_str(), bytes) != 1) return bracketed;
    uint16_t groups[8];
    for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    int runStart = -1, runLength = 0;
    for (int i = 0; i < 8;) {
        int end = i;
        while (end < 8 && groups[end] == 0) ++end;
        if (end - i > runLength && end - i >= 2) runStart = i, runLength = end - i;
        i = end == i ? i + 1 : end;
    }
    std::string out = "[";
    char hex[8];
    for (int i = 0; i < 8; ++i) {
        if (i == runStart) {
            out += i == 0 ? "::" : ":";
            i += runLength - 1;
            continue;
        }
        std::snprintf(hex, sizeof hex, "%x", groups[i]);
        out += hex;
        if (i < 7) out += ':';
    }
    return out + "]";
}

bool urlHostForbidden(unsigned char c) {
    static constexpr std::string_view kForbidden = "#%/:<>?@[\\]^|";
    return c < 0x20 || c == 0x7f || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Full-width ASCII forms (U+FF01 to U+FF5E) as their ASCII characters, and the ideographic, full-width
// and half-width full stops as ".", on valid UTF-8; every other character stays.
std::string urlHostNarrowed(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        if (i + 2 < utf8.size() && byte(0) == 0xEF && (byte(1) == 0xBC || byte(1) == 0xBD)) {
            const unsigned offset = (byte(1) - 0xBC) * 0x40u + (byte(2) - 0x80u);  // code point - U+FF00
            if (offset >= 0x01 && offset <= 0x5E) {
                out += static_cast<char>(0x20 + offset);
                i += 2;
                continue;
            }
            if (offset == 0x61) {
                out += '.';
                i += 2;
                continue;
            }
        }
        if (i + 2 < utf8.size() && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x82) {
            out += '.';
            i += 2;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> canonicalUrlHost(std::string_view host) {
    const std::optional<std::string> decoded = percentDecode(host);
    if (!decoded || !g_utf8_validate(decoded->data(), static_cast<gssize>(decoded->size()), nullptr)) {
        return std::nullopt;
    }
    if (decoded->starts_with('[')) {
        if (!decoded->ends_with(']') || !urlHostIsIpv6(std::string_view(*decoded).substr(1, decoded->size() - 2))) {
            return std::nullopt;
        }
        return writtenIpv6(asciiLowered(*decoded));
    }
    std::string name;
    for (const char c : asciiLowered(urlHostNarrowed(*decoded))) {
        if (urlHostForbidden(static_cast<unsigned char>(c))) return std::nullopt;
        // As a browser writes them: kept escaped, so no look-up meets them bare.
        if (c == ' ' || c == '*') {
            name += c == ' ' ? "%20" : "%2A";
        } else {
            name += c;
        }
    }
    if (std::optional<std::string> dotted = dottedIpv4Host(name)) return dotted;
    if (hostEndsInANumber(name)) return std::nullopt;
    return name;
}

}  // namespace platform
