// The height a text needs at a width in the system font, as the SDK's pages size their rows.
// Main thread (the font library's).
#pragma once

#include "platform/text/text.h"

#include <optional>
#include <string>

namespace hv {

// Nil or empty text is measured as "无"; a size of 0 or less is 13 points; a width of 0 or less
// is 0. Lines break at the width; the height is rounded up to a whole point.
double getHeightWithText(platform::FontLibrary& fonts, const std::optional<std::string>& text, double width,
                         double fontSize);

}  // namespace hv
