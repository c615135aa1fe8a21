// Property lists (XML or binary) read into JSON values: dictionaries become objects, arrays
// arrays, strings, integers, reals and booleans themselves, dates seconds since 2001, data its
// bytes as a string. Any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace platform {

// None when the bytes are not a property list.
std::optional<nlohmann::json> parsePropertyList(std::string_view bytes);

}  // namespace platform
