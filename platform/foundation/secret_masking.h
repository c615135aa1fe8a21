// Masks secrets in text bound for a log: JSON documents and URL queries alike.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kMaskedValue = "***";

// True for a field name that carries a secret: one containing "token" or "password", or ending
// in "sign" or "key" ("appKey", "app_key"), letters compared without case.
bool isSecretFieldName(std::string_view name);

// A JSON object or array has the values of secret members replaced by "***" at any depth, also
// inside string values that hold a JSON object or array, and is written back compactly. Anything else is read as a URL or query: the values of secret
// "name=value" fields are replaced, the rest is kept byte for byte.
std::string maskSecrets(std::string_view text);

}  // namespace platform
