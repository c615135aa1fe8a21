// Base64 (RFC 4648, standard alphabet): encoding, and strict decoding that refuses anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Padded, on one line.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view text);

// None unless the text is whole groups of four alphabet characters with at most two '=' at the
// end: no whitespace, no line breaks, no missing padding, no data after padding.
std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text);

}  // namespace platform
