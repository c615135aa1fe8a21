// Labels: plain or attributed text in a style, one or more lines, centred vertically; no touches
// by default.
#pragma once

#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Label : public View {
public:
    Label() { setUserInteractionEnabled(false); }
    std::string_view kind() const override { return "Label"; }

    // The plain text, or the attributed text's characters.
    const std::string& text() const { return text_; }
    // Drops any attributed text.
    void setText(std::string text) { text_ = std::move(text), attributed_.reset(), changed(); }
    // Runs fall back to the label's style for what they do not set.
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(AttributedString text);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreak_ = mode, changed(); }
    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& style) { style_ = style, changed(); }
    void setFont(std::string name, double size) { style_.fontName = std::move(name), style_.fontSize = size, changed(); }
    void setTextColor(const Color& c) { style_.color = c, changed(); }
    void setAlignment(TextAlignment a) { style_.alignment = a, changed(); }
    // 0: as many as fit; 1 by default.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines) { lines_ = std::max(0, lines), changed(); }

    // The size the text takes within `width` (0: unbounded), ceiled.
    Size sizeThatFits(FontLibrary& fonts, double width) const;
    // Resizes the bounds to the text, keeping the frame's origin.
    void sizeToFit(FontLibrary& fonts);

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    AttributedString shown() const;

    std::string text_;
    std::optional<AttributedString> attributed_;
    TextStyle style_;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::WordWrap;
};

// Sets the label's font to the largest size, from `largest` down to `smallest` in half points, at
// which its text in the label's style fits its box (width, lines and height); `smallest` when none
// does, where its line-break mode cuts it.
void fitFontSize(Label& label, FontLibrary& fonts, double largest, double smallest);

// The height of a label `width` wide with the text and style, any number of lines, sized to fit.
double labelHeight(FontLibrary& fonts, double width, std::string_view text, const TextStyle& style);

// Shared by the kinds that show text: "font", "fontSize", "textColor" of a style.
void describeStyle(nlohmann::json& out, const TextStyle& style);

}  // namespace platform::ui
