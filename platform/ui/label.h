// Labels: text in a style, one or more lines, centred vertically; no touches by default.
#pragma once

#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Label : public View {
public:
    Label() { setUserInteractionEnabled(false); }
    std::string_view kind() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text), changed(); }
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
    std::string text_;
    TextStyle style_;
    int lines_ = 1;
};

// Shared by the kinds that show text: "font", "fontSize", "textColor" of a style.
void describeStyle(nlohmann::json& out, const TextStyle& style);

}  // namespace platform::ui
