// The PNG chunk-length walk.
#include "platform/foundation/png_chunks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform {

size_t pngOverlongChunkAt(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return bytes.size();
    size_t at = 8;
    // Length and type, then the data and a 4-byte CRC. Only the data is reserved, so a chunk cut in
    // its CRC still fits.
    while (bytes.size() - at >= 8) {
        const uint64_t length = uint64_t{bytes[at]} << 24 | uint64_t{bytes[at + 1]} << 16 |
                                uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length + 8 > bytes.size() - at) return at;
        if (length + 12 > bytes.size() - at) break;  // the bytes end in its CRC
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
        at += static_cast<size_t>(length) + 12;
    }
    return bytes.size();
}

bool pngChunkLengthsFit(std::span<const uint8_t> bytes) { return pngOverlongChunkAt(bytes) == bytes.size(); }

}  // namespace platform
