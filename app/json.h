// The shell's JSON helper: parse with fragments allowed, write pretty-printed, errors logged.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace app {

class JSON {
public:
    // The text parsed (a bare string or number at top level too) under the nesting limit of all
    // outside JSON; none with `error` set on failure.
    static std::optional<nlohmann::json> parse(std::string_view text, std::string* error);
    // As above; a failure is logged.
    static std::optional<nlohmann::json> parse(std::string_view text);
    // Pretty-printed JSON; none with `error` set (and logged) when the value cannot be written,
    // e.g. a text that is not UTF-8.
    static std::optional<std::string> stringify(const nlohmann::json& value, std::string* error);
    static std::optional<std::string> stringify(const nlohmann::json& value);
};

}  // namespace app
