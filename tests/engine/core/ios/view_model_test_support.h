// A text measurer whose sizes are easy to work out by hand: each byte of a line is half the font
// size wide, each line one font size high (a final line break adds no line), no wrapping.
#pragma once

#include "engine/core/ios/text_measurer.h"

#include <algorithm>
#include <string_view>

namespace larch::playertest {

class FakeMeasurer final : public ViewTextMeasurer {
public:
    ui::Size measure(std::string_view text, float fontSize, float) const override {
        ui::Size size;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            size.width = std::max<double>(size.width, static_cast<float>(end - start) * fontSize / 2);
            size.height += fontSize;
            start = end + 1;
        }
        return size;
    }
};

}  // namespace larch::playertest
