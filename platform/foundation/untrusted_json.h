// JSON that comes from outside the process (server replies, game messages, settings handed in):
// one nesting limit for all of it, so that no later walk, copy or dump of the value can exhaust
// the stack.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kMaxUntrustedJsonDepth = 128;

// The one JSON value of the text (a bare string or number at top level too); none, with the
// reason in `error` when given, for text that is not one JSON value or nests arrays and objects
// deeper than kMaxUntrustedJsonDepth.
std::optional<nlohmann::json> parseUntrustedJson(std::string_view text, std::string* error = nullptr);

}  // namespace platform
