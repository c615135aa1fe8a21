// Reading a link against the address of the page it came from (libcurl's URL parser).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Longest reference or address taken.
inline constexpr size_t kMaxUrlLength = 8192;

// The absolute address `reference` names when read against the absolute address `base` (an empty
// base takes absolute references only). Surrounding spaces are dropped and tabs and line breaks
// removed, as pages write links. None when either does not parse or is too long.
std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference);

}  // namespace platform
