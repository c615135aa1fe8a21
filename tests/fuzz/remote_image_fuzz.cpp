// Fuzz target: a picture from a server, its header read and capped, then decoded.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "platform/ui/remote_image_decode.h"

namespace larch::fuzz {

bool fuzzRemoteImage(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const auto header = platform::ui::readRemoteImageHeader(bytes);
    const auto image = platform::ui::decodeRemoteImage(bytes);
    if (!image) return false;
    require(header.has_value(), "a decoded picture had a header");
    require(platform::ui::remoteImageSizeAllowed(header->width, header->height), "a decoded picture was within the caps");
    require(image->pixelWidth() == header->width && image->pixelHeight() == header->height, "a picture is the size its header says");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzRemoteImage)
