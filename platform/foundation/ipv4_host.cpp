// IPv4 hosts as a browser reads them: what the parts allow, and the dotted form they make.
#include "platform/foundation/ipv4_host.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// One part: decimal, octal after a 0, hex after 0x ("0x" alone is 0).
std::optional<uint64_t> ipv4Part(std::string_view part) {
    int base = 10;
    // Both prefix tests need two characters, so a lone "0" stays decimal and reads as 0. "0x" has
    // to be tested before the plain leading 0, which would otherwise take it as octal.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
        if (part.empty()) return 0;
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, base);
    // The whole part must be consumed. "08" fails because 8 is no octal digit, "12a" because
    // parsing stops early, and a value past 64 bits through the error code. Signs and spaces fail
    // too, since from_chars takes neither here.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

bool isAsciiDigits(std::string_view text, bool hex) {
    return std::all_of(text.begin(), text.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

}  // namespace

bool hostEndsInANumber(std::string_view host) {
    if (host.ends_with('.')) {
        host.remove_suffix(1);
        if (host.empty()) return false;
    }
    const size_t dot = host.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    // Only digits are checked, not the value, so "09" counts as a number here although ipv4Part
    // refuses it.
    if (!last.empty() && isAsciiDigits(last, false)) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && isAsciiDigits(last.substr(2), true);
}

std::optional<std::string> dottedIpv4Host(std::string_view host) {
    // A name may end with the root's dot; an address so written is the same address.
    if (host.size() > 1 && host.ends_with('.')) host.remove_suffix(1);
    std::vector<uint64_t> parts;
    // Stops after a fifth part, which is enough to know that the host has too many, however long
    // it is.
    while (parts.size() < 5) {
        const size_t dot = std::min(host.find('.'), host.size());
        const std::optional<uint64_t> part = ipv4Part(host.substr(0, dot));
        if (!part) return std::nullopt;
        parts.push_back(*part);
        if (dot == host.size()) break;
        host.remove_prefix(dot + 1);
    }
    if (parts.size() > 4) return std::nullopt;
    uint64_t address = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] > 255) return std::nullopt;
        address = address << 8 | parts[i];
    }
    const unsigned lastBits = 8 * static_cast<unsigned>(5 - parts.size());
    if (parts.back() >> lastBits != 0) return std::nullopt;
    address = address << lastBits | parts.back();
    return std::to_string(address >> 24 & 255) + "." + std::to_string(address >> 16 & 255) + "." +
           std::to_string(address >> 8 & 255) + "." + std::to_string(address & 255);
}

}  // namespace platform
