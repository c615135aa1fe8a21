// Random numbers from the system's cryptographic generator (libcrypto), for request nonces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// False when the generator failed; the bytes are then not to be used.
bool secureRandomBytes(std::span<std::uint8_t> out);
std::optional<std::uint32_t> secureRandomUInt32();
// Uniform in [low, high] without modulo bias; none when low > high or the generator failed.
std::optional<std::uint32_t> secureRandomInRange(std::uint32_t low, std::uint32_t high);

}  // namespace platform
