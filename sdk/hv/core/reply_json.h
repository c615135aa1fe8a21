// JSON from server replies: any top-level value, valid UTF-8 only, and the nesting limit of all
// outside JSON (platform/foundation/untrusted_json.h).
#pragma once

#include "sdk/hv/core/log_hook.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace hv {

// None for text that is not one JSON value, or nests deeper than the limit; the parse error
// goes to `log` as "JSON序列化失败----<reason>".
std::optional<nlohmann::json> parseReplyJson(std::string_view text, const LogHook& log = {});

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace hv
