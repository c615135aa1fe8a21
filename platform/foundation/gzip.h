// gzip (RFC 1952) compression and decompression over zlib, for request and reply bodies. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Server data never inflates past this unless a caller asks for more.
inline constexpr std::size_t kMaxGunzipBytes = 16 * 1024 * 1024;

struct GzipResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    // Why it failed, for a log line; empty on success.
    std::string error;
    // zlib's return code of the step that failed (Z_OK when a limit, not zlib, ended it).
    int zlibCode = 0;
};

// A gzip member at zlib's default level. Empty input gives a member holding nothing.
GzipResult gzipCompress(std::span<const std::uint8_t> bytes);

// Inflates gzip or zlib data (the header tells which). Empty input is returned empty. Fails on
// corrupt, truncated or uncompressed data, and once the output would pass `maxBytes`: growth
// stops there rather than holding a bomb in memory.
GzipResult gzipDecompress(std::span<const std::uint8_t> bytes, std::size_t maxBytes = kMaxGunzipBytes);

}  // namespace platform
