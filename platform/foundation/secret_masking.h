// Masks secrets in text bound for a log: JSON documents and URL queries alike.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace platform {

// What a log shows of a secret: its length only, "***(N)" for N bytes.
std::string maskedValue(std::string_view secret);

// True for a field name that carries a secret: one containing "token", "password" or an ID
// number's name ("idcard", "id_card", "idnumber", "id_number", "idno"), or ending in "sign",
// "key" ("appKey", "app_key") or "sid", letters compared without case.
bool isSecretFieldName(std::string_view name);

// The document with the values of secret members replaced by maskedValue at any depth, also
// inside string values that hold a JSON object or array.
nlohmann::json maskSecretMembers(nlohmann::json document);

// A JSON object or array has the values of secret members replaced by maskedValue at any depth, also
// inside string values that hold a JSON object or array, and is written back compactly. Anything else is read as a URL or query: the values of secret
// "name=value" fields are replaced, the rest is kept byte for byte.
std::string maskSecrets(std::string_view text);

}  // namespace platform
