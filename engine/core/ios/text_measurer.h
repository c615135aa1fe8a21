// How the player's view models size their texts: the bounding box of a text in the system font,
// laid out in lines (a line break starts a new line; a final one adds none) no wider than a limit.
#pragma once

#include "engine/core/ios/view_model.h"

#include <memory>
#include <string_view>

namespace larch {

class ViewTextMeasurer {
public:
    virtual ~ViewTextMeasurer() = default;
    // Sizes in points; a line wider than maxWidth wraps.
    virtual ui::Size measure(std::string_view text, float fontSize, float maxWidth) const = 0;
};

// The system font of platform/text; every size is 0 × 0 when no font can be set up here.
std::shared_ptr<const ViewTextMeasurer> makeSystemFontMeasurer();

}  // namespace larch
