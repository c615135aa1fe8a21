// Pictures from servers (PNG, JPEG): the size read from the header and checked against the caps
// before anything is decoded, then decoded into a picture the views draw. Any thread.
#pragma once

#include "platform/ui/image_library.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform::ui {

inline constexpr int kMaxRemoteImageSide = 4096;
inline constexpr int64_t kMaxRemoteImagePixels = int64_t{2048} * 2048;
// Largest picture file fetched or read from the disk cache.
inline constexpr size_t kMaxRemoteImageBytes = 8 * 1024 * 1024;

enum class RemoteImageFormat { Png, Jpeg };

struct RemoteImageHeader {
    RemoteImageFormat format;
    int width;
    int height;
};

// The format and size the bytes declare; none for another format or a header that does not read.
std::optional<RemoteImageHeader> readRemoteImageHeader(std::span<const uint8_t> bytes);
// Whether a declared size is within the caps (and not empty).
bool remoteImageSizeAllowed(int width, int height);
// The decoded picture; null when the header is refused, the size is over the caps, or the data
// does not decode to the size its header declared.
std::shared_ptr<const Image> decodeRemoteImage(std::span<const uint8_t> bytes);

}  // namespace platform::ui
