// A walk over the chunk headers of PNG bytes, made before any decoder sees them: decoders reserve
// the length a chunk claims before reading it, so a few hundred bytes could cost gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// False when a chunk claims more bytes than follow its header; true for bytes that are not a
// PNG, and for a PNG whose chunks all fit (up to IEND, or up to where the bytes end).
bool pngChunkLengthsFit(std::span<const uint8_t> bytes);

// Where the first chunk that claims more bytes than follow its header starts (its length field);
// the size of the bytes when every chunk fits or they are not a PNG.
size_t pngOverlongChunkAt(std::span<const uint8_t> bytes);

}  // namespace platform
