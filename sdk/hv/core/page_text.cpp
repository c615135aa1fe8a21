// Measured and attributed text for the SDK's pages, on the toolkit's layout.
#include "sdk/hv/core/page_text.h"

#include "platform/ui/text_layout.h"

#include <cfloat>
#include <cmath>

namespace hv {

// Measures text for row heights and styles the first character of a price. Both functions work on
// an AttributedString built from the given text and keep no state.
double getHeightWithText(platform::FontLibrary& fonts, const std::optional<std::string>& text, double width,
                         double fontSize) {
    platform::ui::TextStyle style;
    style.fontSize = fontSize > 0 ? fontSize : 13;
    const platform::ui::AttributedString shown(text && !text->empty() ? *text : std::string("无"));
    // The height limit is practically endless, so only the width makes lines break. A measured
    // height of 30.2 is returned as 31.
    const platform::ui::Rect rect = platform::ui::boundingRect(
        fonts, shown, style, platform::ui::Size{width > 0 ? width : 0, FLT_MAX}, platform::ui::kUsesLineFragmentOrigin);
    return std::ceil(rect.size.height);
}

platform::ui::AttributedString getPriceAttribute(std::string_view text, const platform::ui::TextAttributes& firstFont) {
    platform::ui::AttributedString price(text);
    price.addAttributes(firstFont, platform::ui::TextRange{0, 1});
    return price;
}

}  // namespace hv
