// Labels measured and drawn by the shared text layout.
#include "platform/ui/label.h"

#include "platform/ui/draw_context.h"

#include <nlohmann/json.hpp>

namespace platform::ui {

// Measures, draws and describes text kept as a plain string and, optionally, in attributed form.
// Measuring and drawing both take their text from shown(), which prefers the attributed form, so
// they work on the same characters. The free functions use a label from outside: one searches for
// a font size, the other sizes a temporary label to learn its height.
void Label::setAttributedText(AttributedString text) {
    text_ = text.utf8();
    attributed_ = std::move(text);
    changed();
}

AttributedString Label::shown() const { return attributed_ ? *attributed_ : AttributedString(text_); }

Size Label::sizeThatFits(FontLibrary& fonts, double width) const {
    // A single line is measured without a width limit, so it reports its full length.
    return measureText(fonts, shown(), style_, TextBox{lines_ == 1 ? 0 : width, 0, lines_, false, lineBreak_});
}

void Label::sizeToFit(FontLibrary& fonts) {
    const Rect f = frame();
    setFrame({f.origin, sizeThatFits(fonts, f.size.width)});
}

void fitFontSize(Label& label, FontLibrary& fonts, double largest, double smallest) {
    const Size box = label.bounds().size;
    const int lines = label.numberOfLines();
    TextStyle style = label.style();
    const AttributedString text = label.attributedText() ? *label.attributedText() : AttributedString(label.text());
    double size = largest;
    for (; size > smallest; size -= 0.5) {
        style.fontSize = size;
        // No line limit is set here, so the height is that of the whole text.
        const Size need = lines == 1 ? measureText(fonts, text, style, {}) : measureText(fonts, text, style, TextBox{box.width, 0, 0, false});
        // Text that needs three lines under a limit of two measures taller than its limited
        // layout, and so fails.
        const bool withinLines = lines <= 1 || need.height <= measureText(fonts, text, style, TextBox{box.width, 0, lines, false}).height;
        if (need.width <= box.width && need.height <= box.height && withinLines) break;
    }
    // The steps may pass the lower end: from 17 down to 16.2 the loop tries 17 and 16.5 and leaves
    // with 16, which is raised to 16.2.
    label.setFont(style.fontName, std::max(size, smallest));
}

double labelHeight(FontLibrary& fonts, double width, std::string_view text, const TextStyle& style) {
    Label label;
    // sizeToFit takes its wrapping width from the frame, so the frame is set first.
    label.setFrame({0, 0, width, 0});
    label.setText(std::string(text));
    label.setStyle(style);
    // With the default of one line the width would be ignored.
    label.setNumberOfLines(0);
    label.sizeToFit(fonts);
    return label.frame().size.height;
}

void Label::drawContent(DrawContext& context) const {
    const Rect& b = bounds();
    drawText(context.cairo(), context.fonts(), shown(), style_, b, TextBox{b.size.width, b.size.height, lines_, true, lineBreak_},
             VerticalPlacement::Centre, context.textLayouts());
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
    if (attributed_) attributed_->describe(out["attributedText"]);
}

}  // namespace platform::ui
