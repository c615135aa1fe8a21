// Text and number forms of reply and settings values: the text an object placeholder in a format
// prints, and the lenient number and truth readings of texts.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Text as it is; a number as its digits (integers without a point, others shortest round-trip);
// true and false as "1" and "0"; JSON null as "<null>"; a missing value (null pointer) as
// "(null)"; arrays and objects as compact JSON.
std::string textOfValue(const nlohmann::json* value);
// The member `key` of an object; "(null)" when the value is not an object or has no such member.
std::string textOfMember(const nlohmann::json& object, std::string_view key);

// A number as it is, true and false as 1 and 0, a text as the number it starts with (leading
// spaces skipped; none is 0); 0 for anything else, missing or not finite.
double numberOfValue(const nlohmann::json* value);
// The same, truncated toward zero and held within the 64-bit range.
std::int64_t integerOfValue(const nlohmann::json* value);
// true, a non-zero number, or a text that is "yes" or "true" in any case or starts with a
// non-zero number.
bool boolOfValue(const nlohmann::json* value);

}  // namespace platform
