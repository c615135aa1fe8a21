// Pictures made in memory from RGBA pixels, for art drawn by code rather than loaded from a bundle.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"

#include <memory>

namespace platform::ui {

// Null when the size is not within 1 .. kMaxImageSide or the pixels do not fill it.
std::shared_ptr<const Image> imageFromPixels(const RgbaPixels& pixels);

}  // namespace platform::ui
