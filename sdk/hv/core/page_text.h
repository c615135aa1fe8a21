// Text helpers of the SDK's pages: the height a text needs at a width in the system font, as the
// pages size their rows, and the price text whose first character has a font of its own. Main
// thread (the font library's).
#pragma once

#include "platform/text/text.h"
#include "platform/ui/attributed_text.h"

#include <optional>
#include <string>

namespace hv {

// Nil or empty text is measured as "无"; a size of 0 or less is 13 points; a width of 0 or less
// is 0. Lines break at the width; the height is rounded up to a whole point.
double getHeightWithText(platform::FontLibrary& fonts, const std::optional<std::string>& text, double width,
                         double fontSize);

// The text with `firstFont` merged into its first character (UTF-16 unit) alone; empty text stays
// empty.
platform::ui::AttributedString getPriceAttribute(std::string_view text, const platform::ui::TextAttributes& firstFont);

}  // namespace hv
