// Base64 coding.
#include "engine/core/base64.h"

namespace larch {
namespace {

// Converts bytes to padded Base64 text and back, with no state kept between calls. Both encode
// overloads end in encodeInto, which writes into a buffer the caller sized; decode maps characters
// back to 6-bit values and regroups them into bytes.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, '=' included, which decode relies on to skip it.
int base64CharValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int Base64::encodeInto(std::span<const uint8_t> bytes, std::span<char> out) {
    const size_t n = bytes.size();
    const size_t length = (n + 2) / 3 * 4;
    // The extra char is for the terminating NUL: 4 bytes give 8 characters and need room for 9.
    // The upper bound keeps the length within the int result.
    if (out.size() < length + 1 || length > static_cast<size_t>(INT32_MAX)) return -1;
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v =
            (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    // One byte left over fills two characters, the second padded with zero bits: 0x4D gives 19 and
    // 16, so "TQ==".
    if (n - i == 1) {
        const uint32_t v = uint32_t{bytes[i]} << 16;
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (n - i == 2) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    out[o] = '\0';
    return static_cast<int>(o);
}

std::string Base64::encode(std::span<const uint8_t> bytes) {
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = encodeInto(bytes, text);
    // Cuts off the NUL; a failed encoding becomes an empty string.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return text;
}

std::string Base64::encode(std::string_view bytes) {
    return encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string Base64::decode(std::string_view text) {
    std::string bytes;
    bytes.reserve((text.size() + 3) / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        const int v = base64CharValue(static_cast<unsigned char>(c));
        if (v < 0) continue;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            // Each cast keeps only the low 8 bits, so the higher bytes of the group need no
            // masking.
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            count = 0;
        }
    }
    // Two characters carry 12 bits, the low 4 being filler: "TQ" gives 1232, and 1232 >> 4 is
    // 0x4D. A single leftover character holds too few bits for a byte and is dropped.
    if (count == 2) {
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return bytes;
}

}  // namespace larch
