// The cookies a session keeps between runs: the ones a server gave a lifetime, one cookie a line
// in the tab-separated form the transfer library reads and lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Most cookies kept, and the longest line and file read back: room for a browser's count of
// cookies a host, each of the longest a browser takes.
inline constexpr size_t kMaxKeptCookies = 3000;
inline constexpr size_t kMaxCookieLine = 8 * 1024;
inline constexpr size_t kMaxCookieFile = 4 * 1024 * 1024;

// The seven fields of a cookie line: domain, subdomains, path, secure, expiry, name, value, the
// expiry in seconds (0 for a session cookie). An HttpOnly cookie's domain carries the "#HttpOnly_"
// mark the library reads back; other lines starting with '#' are comments. False when the line is
// not a cookie (a field missing, no domain, or neither name nor value).
bool splitCookieLine(std::string_view line, std::array<std::string_view, 7>& fields);

// The lines of `lines` that are cookies alive after `nowSeconds` with an expiry of their own
// (session cookies end with the run), at most kMaxKeptCookies of them in at most kMaxCookieFile
// bytes, the last ones given first kept: the file lists them least recently used first.
std::vector<std::string> lastingCookies(const std::vector<std::string>& lines, int64_t nowSeconds);

// The lasting cookies of the file at `path` (none when it is missing, damaged or too big).
std::vector<std::string> readCookieFile(const std::string& path, int64_t nowSeconds);

// Replaces the file at `path` whole with the lasting cookies of `lines`; false when it cannot.
bool writeCookieFile(const std::string& path, const std::vector<std::string>& lines, int64_t nowSeconds);

}  // namespace platform
