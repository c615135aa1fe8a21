// Property checks and log silencing for the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include "engine/core/logger.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace larch::fuzz {

namespace {

// Holds the process-wide switch behind require: null means a broken property aborts, anything else
// receives the message and the target carries on. The rest of the code judges a picture's declared
// size from its header alone and quiets the engine log.
RequireHandler gFuzzRequireHandler = nullptr;

}  // namespace

void setRequireHandler(RequireHandler handler) { gFuzzRequireHandler = handler; }

void require(bool condition, const char* what) {
    if (condition) return;
    if (gFuzzRequireHandler) {
        gFuzzRequireHandler(what);
        return;
    }
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

bool declaresHugePicture(std::span<const uint8_t> bytes) {
    // 4,194,304 pixels: 2048 x 2048 is exactly the limit and still passes, 2049 x 2048 does not.
    constexpr uint64_t kMaxPixels = uint64_t{1} << 22;
    int width = 0, height = 0, components = 0;
    // stb_image takes the length as an int, so longer input skips it.
    if (bytes.size() <= static_cast<size_t>(INT_MAX) &&
        stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &components))
        return static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0)) > kMaxPixels;
    // PNG data that stb_image refuses still reaches libpng, which reads the size from IHDR.
    static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width and height fill bytes 16 to 23, after signature, chunk length and chunk type.
    if (bytes.size() < 24 || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return false;
    // Widened to 64 bits before shifting, so the product of two 32-bit sizes cannot overflow.
    const auto bigEndian = [&bytes](size_t at) {
        return (uint64_t{bytes[at]} << 24) | (uint64_t{bytes[at + 1]} << 16) | (uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
    };
    return bigEndian(16) * bigEndian(20) > kMaxPixels;
}

void silenceLog() { Logger::setLevel(LOG_ALWAYS + 1); }

}  // namespace larch::fuzz
