// Pictures made in memory from RGBA pixels: art drawn by code, decoded downloads, and pictures
// written out as PNG.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace platform::ui {

// Straight RGBA rows, width × height × 4 bytes, premultiplied into a new cairo image surface the
// caller owns. Null when the bytes do not fill the size or cairo cannot make the surface.
cairo_surface_t* surfaceFromRgba(std::span<const uint8_t> rgba, int width, int height);

// Null when the size is not within 1 .. kMaxImageSide or the pixels do not fill it.
std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels);

}  // namespace platform::ui
