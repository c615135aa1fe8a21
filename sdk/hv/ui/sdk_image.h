// Art of the SDK: images looked up in its resource bundle inside the app's bundle, and pictures
// made from colours.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/image_library.h"

#include <memory>
#include <span>
#include <string_view>

namespace hv {

// The image library's name for SDK art: "DOZUV.bundle/<name>" while the bundle holds the SDK's
// resource bundle, else the name.
std::string sdkImageName(platform::ui::AppServices& services, std::string_view name);
// Null when no such art is there.
std::shared_ptr<const platform::ui::Image> sdkImageNamed(platform::ui::AppServices& services, std::string_view name);

// A 1 x 1 picture of the colour.
std::shared_ptr<const platform::ui::Image> imageWithColor(const platform::ui::Color& color);

// An opaque picture of the size with a linear gradient through the colours, extended past both
// ends: type 1 left to right, 2 top-left to bottom-right, 3 top-right to bottom-left, any other top
// to bottom. Null for no colours or a size outside 1 .. 4096.
std::shared_ptr<const platform::ui::Image> gradientColorImage(std::span<const platform::ui::Color> colors, int type,
                                                              platform::ui::Size size);

}  // namespace hv
