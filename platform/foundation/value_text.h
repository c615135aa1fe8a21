// The text form of a reply value, as an object placeholder in a format prints it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace platform {

// Text as it is; a number as its digits (integers without a point, others shortest round-trip);
// true and false as "1" and "0"; JSON null as "<null>"; a missing value (null pointer) as
// "(null)"; arrays and objects as compact JSON.
std::string textOfValue(const nlohmann::json* value);
// The member `key` of an object; "(null)" when the value is not an object or has no such member.
std::string textOfMember(const nlohmann::json& object, std::string_view key);

}  // namespace platform
