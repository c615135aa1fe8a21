// One block of a web page's text, laid out with pango in the view's width: link runs underlined in
// the link colour and found by point. Drawn by the web view's content; takes no touches itself.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/view.h"
#include "platform/ui/web_page_text.h"

#include <optional>
#include <string>

namespace platform::ui {

inline constexpr double kWebBodyFontSize = 16;

class WebTextView : public View {
public:
    WebTextView(FontLibrary& fonts, WebTextBlock block);
    std::string_view kind() const override { return "WebText"; }

    const WebTextBlock& block() const { return block_; }
    // The height the block needs in `width`, ceiled.
    double heightFor(double width) const;
    // The absolute address of the link run under the point (bounds coordinates), if any.
    std::optional<std::string> linkAt(Point p) const;

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

private:
    FontLibrary& fonts_;
    WebTextBlock block_;
};

}  // namespace platform::ui
