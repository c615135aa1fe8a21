// Labels measured and drawn by the shared text layout.
#include "platform/ui/label.h"

#include "platform/ui/draw_context.h"

#include <nlohmann/json.hpp>

namespace platform::ui {

Size Label::sizeThatFits(FontLibrary& fonts, double width) const {
    return measureText(fonts, text_, style_, TextBox{lines_ == 1 ? 0 : width, 0, lines_, false});
}

void Label::sizeToFit(FontLibrary& fonts) {
    const Rect f = frame();
    setFrame({f.origin, sizeThatFits(fonts, f.size.width)});
}

void Label::drawContent(DrawContext& context) const {
    drawText(context.cairo(), context.fonts(), text_, style_, bounds(), lines_);
}

void describeStyle(nlohmann::json& out, const TextStyle& style) {
    out["font"] = style.fontName;
    out["fontSize"] = style.fontSize;
    out["textColor"] = style.color.text();
    if (style.strokeWidth != 0) out["strokeWidth"] = style.strokeWidth;
}

void Label::describe(nlohmann::json& out) const {
    out["text"] = text_;
    describeStyle(out, style_);
    out["lines"] = lines_;
}

}  // namespace platform::ui
