// Text measured through the toolkit's one layout routine; picture sizes through its header reader.
#include "sdk/gx/core/view_measures.h"

#include "platform/foundation/value_text.h"

#include <cmath>
#include <limits>
#include <string>

namespace gx {

namespace ui = platform::ui;

bool isBangsScreen(const ui::Application& app, std::string_view systemVersion) {
    const nlohmann::json version = std::string(systemVersion);
    if (platform::integerOfValue(&version) < 11) return false;
    const auto windows = app.allWindows();
    return !windows.empty() && app.windows().safeInsets(*windows.front()).bottom > 0;
}

ui::PixelSize imageSizeWithURL(std::string_view address) {
    static constexpr std::string_view kFileScheme = "file://";
    if (address.starts_with(kFileScheme)) address.remove_prefix(kFileScheme.size());
    else if (address.find("://") != std::string_view::npos || address.empty()) return {};
    return ui::imagePixelSizeOfFile(std::string(address)).value_or(ui::PixelSize{});
}

ui::Size sizeForFont(platform::FontLibrary& fonts, std::string_view text, const std::optional<ui::TextStyle>& font,
                     ui::Size box, ui::LineBreakMode mode) {
    const ui::TextStyle style = font.value_or(ui::TextStyle{.fontSize = 12});
    const double height = std::isfinite(box.height) && box.height < std::numeric_limits<float>::max() ? box.height : 0;
    return ui::measureText(fonts, ui::AttributedString(text), style, ui::TextBox{box.width, height, 0, true, mode});
}

double heightForFont(platform::FontLibrary& fonts, std::string_view text, const std::optional<ui::TextStyle>& font,
                     double width) {
    return sizeForFont(fonts, text, font, {width, std::numeric_limits<float>::max()}).height;
}

ui::Size sizeWithString(platform::FontLibrary& fonts, std::string_view text, const ui::TextStyle& font) {
    return ui::measureText(fonts, text, font, {});
}

}  // namespace gx
