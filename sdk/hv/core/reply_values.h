// Reading reply values the way the account SDK compares them. A reply field keeps its raw JSON
// value (a number stays a number; none when the key is missing), read through three readers:
// its integer value, its flag value and its "%@" text.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

using Field = std::optional<nlohmann::json>;

// A text's leading integer: blanks skipped, an optional sign, then digits; none is 0; held within
// 32 bits. Nothing else counts: "1e3" is 1 and "0x10" is 0.
std::int64_t leadingInteger(std::string_view text);

// Numbers truncated toward zero (held within 32 bits), true and false as 1 and 0, texts by
// leadingInteger; missing, null and anything else 0.
std::int64_t integerOfValue(const nlohmann::json* value);
// The flag rule: a text is true when, after leading blanks, an optional sign and leading zeros,
// its first character is a digit 1 to 9 or one of "YyTt" ("Yup" is true, "0.5" false); a number
// is true when it is not 0; true is true; missing, null and anything else false.
bool boolOfValue(const nlohmann::json* value);

inline const nlohmann::json* valueOf(const Field& field) { return field ? &*field : nullptr; }
inline std::int64_t integerOf(const Field& field) { return integerOfValue(valueOf(field)); }
inline bool flagOf(const Field& field) { return boolOfValue(valueOf(field)); }
// The "%@" text: "(null)" when missing, "<null>" for JSON null, numbers as their digits.
std::string textOf(const Field& field);
// True when the field is the text "1" exactly (the queries that compare texts).
bool isTextOne(const Field& field);

// The object's member; none when the value is not an object or has no such key.
Field member(const nlohmann::json& object, std::string_view key);
inline Field member(const Field& object, std::string_view key) {
    return object ? member(*object, key) : std::nullopt;
}

}  // namespace hv
