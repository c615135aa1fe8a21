// The fixture files both fake servers read from their command lines, and the "$SELF" marker their
// fixtures use for the server's own address.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace fakeservers {

inline constexpr const char* kSelfMarker = "$SELF";
inline constexpr std::size_t kMaxFixtureBytes = 16u << 20;

// The JSON value of a fixture file; none, with "FILE: why" in `problem`, for a file that cannot be
// read, is larger than kMaxFixtureBytes, is not JSON or nests deeper than outside JSON may.
std::optional<nlohmann::json> readFixtureFile(const std::string& file, std::string* problem);

// Every text below `value` that holds kSelfMarker names `address` there instead.
void replaceSelf(nlohmann::json& value, const std::string& address);

}  // namespace fakeservers
