// Standard base64 (RFC 4648 alphabet, "=" padding); decoding skips every character outside the
// alphabet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace larch {

class Base64 {
public:
    static std::string encode(std::span<const uint8_t> bytes);
    static std::string encode(std::string_view bytes);
    // Writes the text and a NUL into out; the text's length, or -1 when out is too small.
    static int encodeInto(std::span<const uint8_t> bytes, std::span<char> out);
    // The decoded bytes; a last group of 2 or 3 characters gives 1 or 2 bytes, a single one none.
    static std::string decode(std::string_view text);
};

}  // namespace larch
