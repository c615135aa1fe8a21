// Text measuring for the shared views.
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/text_layout.h"

#include <cmath>

namespace gx {

platform::ui::Size GXViewKit::measure(const platform::ui::Label& label, std::string_view text, double width) const {
    const platform::ui::AttributedString shown(text);
    // The zero height stands for no limit; only the width confines the text.
    const platform::ui::Rect rect = platform::ui::boundingRect(fonts, shown, label.style(), {width, 0},
                                                               platform::ui::kUsesLineFragmentOrigin);
    // Rounding up keeps a label of this size from being a fraction too small: 30.2 becomes 31.
    return {std::ceil(rect.size.width), std::ceil(rect.size.height)};
}

double badgeWidth(double cap, double amountWidth, double margin) {
    // With a cap of 40 and a margin of 6, a text 30 wide gives 36; from 34 on the cap holds.
    return cap <= amountWidth + margin ? cap : amountWidth + margin;
}

platform::ui::View* ancestorOfKind(const platform::ui::View& view, std::string_view kind) {
    // The walk starts at the parent, so the view itself is never the answer.
    for (platform::ui::View* up = view.superview(); up; up = up->superview())
        if (up->kind() == kind) return up;
    return nullptr;
}

}  // namespace gx
