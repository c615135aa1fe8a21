// A Set-Cookie Expires date read as a browser reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Seconds since 1970 of `text`, or nothing when it is no date (the attribute is then ignored and
// the cookie lasts the session). Tokens are found in any order: a time h:m:s, a day of one or two
// digits, a month named by its first three letters, a year of up to five digits (0-69 is 20xx,
// 70-99 is 19xx); other tokens are skipped. A date before 1601 reads as long past, one after 9999
// as 9999.
std::optional<int64_t> cookieDateSeconds(std::string_view text);

}  // namespace platform
