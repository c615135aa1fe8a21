// Base64 by table; decoding is strict so that a damaged value is an error, not different bytes,
// except where a caller asks for leniency.
#include "platform/foundation/base64.h"

#include <array>

namespace platform {

namespace {

// The position of a character here is its six-bit value, for encoding and for the table built
// below, so the order must not change.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    // Zero is the value of 'A', so characters outside the alphabet need a negative mark. The loop
    // after this stops at 64 and so leaves out the literal's terminating NUL, which stays -1 like
    // '='.
    for (int& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 0x3F]);
    }
    // One or two bytes left over are placed at the top of a 24-bit group with zeros below, and '='
    // stands for the characters that carry no data. The single byte 0x4D makes 0x4D0000, whose top
    // sextets 19 and 16 give "TQ==".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

std::string base64Encode(std::string_view text) {
    return base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string base64EncodeLines(std::span<const std::uint8_t> bytes) {
    constexpr size_t kLine = 64;
    const std::string flat = base64Encode(bytes);
    std::string text;
    text.reserve(flat.size() + flat.size() / kLine * 2);
    for (size_t at = 0; at < flat.size(); at += kLine) {
        // The break goes before a line rather than after it, so the text never ends in one. 49
        // bytes encode to 68 characters: 64, a break, then 4.
        if (at > 0) text += "\r\n";
        text.append(flat, at, kLine);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64DecodeLenient(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (c == '=') break;
        if (kDecode[static_cast<unsigned char>(c)] >= 0) kept.push_back(c);
    }
    // One character over holds six bits, less than a byte, so no padding could complete it. Two or
    // three over are filled up with '=' so that the strict decoder accepts the group.
    if (kept.size() % 4 == 1) return std::nullopt;
    while (kept.size() % 4 != 0) kept.push_back('=');
    return base64DecodeStrict(kept);
}

// Gathers four sextets into 24 bits and drops one byte for each '='. Empty text passes the length
// test and gives an empty vector, which differs from nothing.
std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int value = kDecode[static_cast<unsigned char>(c)];
            // '=' counts as padding just in the last two places of the last group. Elsewhere its
            // table value of -1 refuses it, and once padding has begun an alphabet character is
            // refused too, so "TQ=A" fails.
            if (c == '=' && last && j >= 2) {
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                return std::nullopt;  // foreign character, or data after '='
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // The casts keep the low eight bits of each shift. "TQ==" gathers to 0x4D0000 with padding
        // 2, so 0x4D alone is stored.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

}  // namespace platform
