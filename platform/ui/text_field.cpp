// Drawing and the return key of one-line text fields.
#include "platform/ui/text_field.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/keyboard.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace platform::ui {

// Draws the field in a fixed order: background picture, text to the right of the padding, then the
// caret while the field is first responder. The measured width of what shownText returns decides
// whether the text is aligned in its area or clipped to it, and also places the caret. The setters
// store a value and call changed(). A padding that is negative, infinite or NaN counts as 0.
void TextField::setLeftPadding(double points) {
    leftPadding_ = std::isfinite(points) ? std::max(0.0, points) : 0.0;
    changed();
}

void TextField::setBackgroundImage(ImageLibrary& images, std::string name) {
    // Looked up before the name is moved away below.
    background_ = name.empty() ? nullptr : images.image(name);
    backgroundName_ = std::move(name);
    changed();
}

const char* TextField::changeNotification() const { return kTextFieldTextDidChangeNotification; }

void TextField::returnKey() {
    // Keeps a shared field alive until the callback returns, even if the callback drops its last
    // other owner.
    const auto keep = weak_from_this().lock();
    if (shouldReturn) shouldReturn(*this);
}

void TextField::drawContent(DrawContext& context) const {
    cairo_t* cr = context.cairo();
    const Rect& b = bounds();
    if (!backgroundName_.empty()) drawImage(cr, background_.get(), b.minX(), b.minY(), b.size.width, b.size.height);
    const Rect area{b.minX() + leftPadding_, b.minY(), std::max(0.0, b.size.width - leftPadding_), b.size.height};
    bool placeholder = false;
    const AttributedString shown = shownText(placeholder);
    const double fullWidth = measureText(context.fonts(), shown, style(), {}, context.textLayouts()).width;
    if (fullWidth <= area.size.width) {
        const TextBox box{area.size.width, area.size.height, 1, true, LineBreakMode::Clip};
        drawText(cr, context.fonts(), shown, style(), area, box, VerticalPlacement::Centre, context.textLayouts());
    } else if (area.size.width > 0) {
        // Too long for the field: one line cut at its edges, its end in view while it is typed into.
        const double shift = isFirstResponder() && !placeholder ? fullWidth - area.size.width : 0;
        // Text 260 wide in an area 200 wide at x 10 shifts by 60 while edited: the line runs from
        // -50 to 210, the area's right edge. Otherwise its start stays in view.
        const Rect line{area.minX() - shift, area.minY(), fullWidth, area.size.height};
        // The clip is undone by the restore, so it does not cut the caret or later drawing.
        cairo_save(cr);
        cairo_rectangle(cr, area.minX(), area.minY(), area.size.width, area.size.height);
        cairo_clip(cr);
        drawText(cr, context.fonts(), shown, style(), line, TextBox{fullWidth, area.size.height, 1, true, LineBreakMode::Clip},
                 VerticalPlacement::Centre, context.textLayouts());
        cairo_restore(cr);
    }
    if (!isFirstResponder() || area.size.width <= 0) return;
    // The caret after the text (or at the start before a placeholder).
    const double textWidth = placeholder ? 0 : std::min(fullWidth, area.size.width);
    double x = area.minX() + textWidth;
    // The end of the centred text: 80 wide in 200 at x 10 gives 10 + 140 = 150.
    if (style().alignment == TextAlignment::Center) x = area.minX() + (area.size.width + textWidth) / 2;
    if (style().alignment == TextAlignment::Right) x = area.maxX();
    const double height = lineHeight(context.fonts(), style());
    cairo_set_source_rgba(cr, 0.2, 0.45, 0.95, 1);
    // The caret is 2 wide, so it is held back to stay inside the right edge.
    cairo_rectangle(cr, std::min(x, area.maxX() - 2), area.minY() + (area.size.height - height) / 2, 2, height);
    cairo_fill(cr);
}

void TextField::describe(nlohmann::json& out) const {
    TextInputView::describe(out);
    if (leftPadding_ > 0) out["leftPadding"] = leftPadding_;
    if (!backgroundName_.empty()) out["backgroundImage"] = backgroundName_;
}

}  // namespace platform::ui
