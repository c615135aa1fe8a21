// Secure random numbers over RAND_bytes; ranges by rejection so every value is equally likely.
#include "platform/foundation/secure_random.h"

#include <openssl/rand.h>

#include <climits>
#include <limits>

namespace platform {

bool secureRandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    if (out.size() > static_cast<size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

std::optional<std::uint32_t> secureRandomUInt32() {
    std::uint8_t bytes[4];
    if (!secureRandomBytes(bytes)) return std::nullopt;
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

std::optional<std::uint32_t> secureRandomInRange(std::uint32_t low, std::uint32_t high) {
    if (low > high) return std::nullopt;
    const std::uint64_t span = std::uint64_t{high} - low + 1;
    // The largest multiple of span within 2^32; draws at or above it would favour small values.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    for (;;) {
        const auto draw = secureRandomUInt32();
        if (!draw) return std::nullopt;
        if (*draw < limit) return low + static_cast<std::uint32_t>(*draw % span);
    }
}

}  // namespace platform
