// The one-line label that knows its full text's height.
#include "sdk/hv/ui/show_label.h"

#include "platform/ui/attributed_text.h"
#include "platform/ui/text_layout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace hv {

namespace ui = platform::ui;

// A label is laid out in two steps: place stores the origin and width, then setShownText cuts the
// frame down to one line there and measures the whole text at w. So both place and w must come
// before the text; the measured values are not refreshed when either changes later.
void HVShowLabel::place(const ui::Rect& frame) {
    setFrame(frame);
    x_ = frame.origin.x, y_ = frame.origin.y, width_ = frame.size.width;
    setNumberOfLines(0);
}

void HVShowLabel::setShownText(std::string text, platform::FontLibrary& fonts) {
    setText(std::move(text));
    const double width = std::max(w, 0.0);
    height_ = ui::boundingRect(fonts, ui::AttributedString(this->text()), style(),
                               {width, std::numeric_limits<double>::infinity()}, ui::kUsesLineFragmentOrigin)
                  .size.height;
    const double line = ui::lineHeight(fonts, style());
    setFrame({{x_, y_}, {width_, line}});
    const double fitted = ui::measureText(fonts, this->text(), style(), ui::TextBox{width, 0, 0}).height;
    maxHeight_ = static_cast<std::int32_t>(std::ceil(fitted));
    // A fitted height of 60 with lines of 20 gives 3 rows; a line height of 0 gives 0 rows instead
    // of a division by zero.
    rows_ = line > 0 ? static_cast<std::int32_t>(fitted / line) : 0;
}

void HVShowLabel::describe(nlohmann::json& out) const {
    Label::describe(out);
    out["rows"] = rows_;
    out["maxHeight"] = maxHeight_;
}

}  // namespace hv
