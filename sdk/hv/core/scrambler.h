// The account server's body format, both ways: compact JSON in Base64 lines of 64 characters,
// each character shifted by the key table's entry and written as a decimal number, the numbers
// joined by "_" between "x" and "y", the whole gzip-compressed.
#pragma once

#include "sdk/hv/core/log_hook.h"
#include "sdk/hv/core/settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hv {

// The text inside the gzip wrapper, "x...y", for a Base64 text.
std::string scrambleText(std::string_view base64, const KeyTable& keys);

// The Base64 text of a decompressed body: the first and last characters dropped unseen, each
// number shifted back by its key entry. None when a number does not give an ASCII character.
std::optional<std::string> unscrambleText(std::string_view text, const KeyTable& keys);

// The request body; none when the value does not serialise (a text that is not UTF-8) or
// compression fails, with a line to `log`.
std::optional<std::vector<std::uint8_t>> encodeBody(const nlohmann::json& value, const KeyTable& keys,
                                                    const LogHook& log = {});

// The reply's JSON value; none for data that is not gzip, an empty or one-character text, numbers
// that do not give strict Base64 (a server's Base64 carries no line breaks, so a long body of
// encodeBody does not decode: the two directions are not symmetric), or text that is not JSON.
std::optional<nlohmann::json> decodeBody(std::span<const std::uint8_t> body, const KeyTable& keys,
                                         const LogHook& log = {});

}  // namespace hv
