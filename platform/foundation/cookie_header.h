// Cookies as a browser takes them from an answer's Set-Cookie headers and gives them back in a
// request's Cookie header, in the store's line form (cookie_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest name and value together a browser takes.
inline constexpr size_t kMaxCookieNameValue = 4096;
// The longest Path attribute a browser takes; a longer one is ignored.
inline constexpr size_t kMaxCookiePath = 1024;
// The longest Cookie header sent: a host's cap of cookies of the longest kind would pass it, so
// the ones that do not fit are left out and later, shorter ones still go.
inline constexpr size_t kMaxCookieHeader = 512 * 1024;

// The store line of one Set-Cookie header of an answer to `url` (its value, without the name);
// empty when a browser would refuse the cookie. A cookie that has expired or has a Max-Age of 0
// or less gets an expiry long past, which makes the store forget it.
std::string cookieLineOf(std::string_view setCookie, std::string_view url, int64_t nowSeconds);

// The Cookie header value for a request to `url`: "name=value" of every cookie of `lines` that
// goes there, joined by "; ", longer paths first, at most kMaxCookieHeader bytes; empty for none.
std::string cookieHeaderFor(const std::vector<std::string>& lines, std::string_view url, int64_t nowSeconds);

}  // namespace platform
