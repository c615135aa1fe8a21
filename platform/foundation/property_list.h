// Property lists (XML or binary) read into JSON values: dictionaries become objects, arrays
// arrays, strings, integers, reals and booleans themselves, dates seconds since 2001, data its
// bytes as a string. Any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// None when the bytes are not a property list.
std::optional<nlohmann::json> parsePropertyList(std::string_view bytes);

// A bundle's property list is small: a bigger file is not read.
inline constexpr std::size_t kMaxPropertyListFileBytes = std::size_t{1} << 20;

// The property list in `file`; none when the file cannot be read, is bigger than
// kMaxPropertyListFileBytes or holds no property list.
std::optional<nlohmann::json> readPropertyListFile(const std::filesystem::path& file);

}  // namespace platform
