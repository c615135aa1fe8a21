// Reading server replies without failing on missing, null or mistyped values: key-path lookups with
// a typed default.
#pragma once

#include "sdk/gx/core/fault_reporter.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace gx {

// The value at the key: empty key none; a key beginning "@" plain; any other a dot-separated path
// through nested objects. None for anything missing on the way.
const nlohmann::json* valueForKeyPath(const nlohmann::json& dictionary, std::string_view key);

// The safe text of the value ("" when the receiver is not a non-empty object or the value is missing).
// A list or object there is reported as a string fault of the caller's site.
std::string safeStringForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                 CallSite site = CallSite::here());
// The value when it is a text, else "".
std::string safeOriginStringForKeyPath(const nlohmann::json& dictionary, std::string_view key);
std::string safeStringTrim(const nlohmann::json& dictionary, std::string_view key);
// A number's value, a non-empty text's leading number, 0 otherwise.
std::int64_t safeIntForKeyPath(const nlohmann::json& dictionary, std::string_view key);
float safeFloatForKeyPath(const nlohmann::json& dictionary, std::string_view key);
double safeDoubleForKeyPath(const nlohmann::json& dictionary, std::string_view key);
// The float value with two decimals.
std::string safeFloatString2DecimalForKeyPath(const nlohmann::json& dictionary, std::string_view key);
// The value when it is an object (else {}), a list (else []). A value of another kind (not null) is
// reported as a dictionary or array fault of the caller's site.
nlohmann::json safeDictionaryForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                        CallSite site = CallSite::here());
nlohmann::json safeArrayForKeyPath(const nlohmann::json& dictionary, std::string_view key,
                                   CallSite site = CallSite::here());
// The object elements of the list at the key, in order; other elements dropped.
nlohmann::json safeArrayAllKey(const nlohmann::json& dictionary, std::string_view key,
                               CallSite site = CallSite::here());
// The default for an empty key, a missing or empty value or another type; a number's truth; a text
// trimmed and lower-cased: "true" or "yes", else whether its integer value is 1.
bool safeBoolForKeyPath(const nlohmann::json& dictionary, std::string_view key, bool fallback = false);
// A copy without the null and blank-text values.
nlohmann::json deleteEmptyValue(const nlohmann::json& dictionary);
// The safe text of the first key or value; "" for an empty or non-object receiver.
std::string firstKey(const nlohmann::json& dictionary);
std::string firstValue(const nlohmann::json& dictionary);
bool containsObjectForKey(const nlohmann::json& dictionary, std::string_view key);

}  // namespace gx
