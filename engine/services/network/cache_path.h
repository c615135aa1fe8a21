// Where a URL's cached body lives below the engine root: its escaped cache path, and the MD5 that
// stands in for long queries.
#pragma once

#include "engine/core/url.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace larch {

struct CachePath {
    std::string full;       // with the query part
    std::string queryLess;  // without it
};

CachePath makeCachePath(const Url& url);

// Mode 1 escapes scheme, host and query (a slash included); mode 2 a path, whose slashes separate
// segments. A null text appends nothing.
void escapeCacheName(const char* text, int mode, std::string& out);

// 32 lowercase hexadecimal digits.
std::string md5Hex(std::span<const uint8_t> bytes);

// The text up to and including its last "/", "" without one.
std::string_view parentDirectory(std::string_view path);
// The text after its last "/", "" without one.
std::string_view lastPathSegment(std::string_view path);

}  // namespace larch
