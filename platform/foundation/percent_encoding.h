// Percent-escaping of URL parts and application/x-www-form-urlencoded bodies (UTF-8 bytes, or a
// caller's set over GB 18030 bytes).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class PercentSet {
    // Letters, digits and "-._~": safe inside any component (RFC 3986 unreserved).
    Unreserved,
    // What may stand in a query as it is: unreserved plus "!$&'()*+,/:;=?@". "&", "=" and "+" stay
    // raw, so a caller escaping a whole query keeps its structure.
    UrlQueryAllowed,
};

// Every byte outside the set becomes %XX (upper-case hex).
std::string percentEncode(std::string_view text, PercentSet keep);
// The text's characters in GB 18030: an ASCII character in `allowed` stays as it is; every other
// one becomes the %XX escapes (upper-case hex) of its GB 18030 bytes. None when the text is not
// UTF-8 or a character has no GB 18030 form.
std::optional<std::string> percentEncodeGb18030(std::string_view utf8, std::string_view allowed);
// None when a '%' is not followed by two hex digits. '+' stays '+'.
std::optional<std::string> percentDecode(std::string_view text);

using FormFields = std::vector<std::pair<std::string, std::string>>;
// "name=value&..." in the given order; space becomes '+', other bytes outside letters, digits
// and "*-._" become %XX.
std::string formEncode(const FormFields& fields);
// The reverse; none on a bad escape. A field without '=' has an empty value; empty fields are skipped.
std::optional<FormFields> formDecode(std::string_view body);

}  // namespace platform
