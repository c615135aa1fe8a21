// Base64 (RFC 4648, standard alphabet): encoding on one line or in 64-character lines, strict
// decoding that refuses anything else, and a lenient decoding for text pasted from elsewhere.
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
// Padded, in lines of 64 characters joined by "\r\n"; no break after the last line, so up to 48
// bytes give one line.
std::string base64EncodeLines(std::span<const std::uint8_t> bytes);

// None unless the text is whole groups of four alphabet characters with at most two '=' at the
// end: no whitespace, no line breaks, no missing padding, no data after padding.
std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text);

// Skips every character outside the alphabet (line breaks, blanks, a leftover prefix) and ends at
// the first '='; missing padding is allowed. None when the characters kept leave one over a whole
// group. Only for text known to carry foreign characters (a captcha picture); the rest decode
// strictly so that damage shows.
std::optional<std::vector<std::uint8_t>> base64DecodeLenient(std::string_view text);

}  // namespace platform
