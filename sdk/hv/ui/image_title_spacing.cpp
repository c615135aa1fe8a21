// Image and title placement inside a button.
#include "sdk/hv/ui/image_title_spacing.h"

#include "platform/ui/text_layout.h"

namespace hv {

namespace ui = platform::ui;

ImageTitleInsets imageTitleInsets(int style, double s, ui::Size image, ui::Size title) {
    const double iw = image.width, ih = image.height, tw = title.width, th = title.height;
    switch (style) {
    case 0:
        return {{0, -iw, -ih - s / 2, 0}, {-th - s / 2, 0, 0, -tw}};
    case 1:
        return {{0, s / 2, 0, -s / 2}, {0, -s / 2, 0, s / 2}};
    case 2:
        return {{-ih - s / 2, -iw, 0, 0}, {0, 0, -th - s / 2, -tw}};
    case 3:
        return {{0, -iw - s / 2, 0, iw + s / 2}, {0, tw + s / 2, 0, -tw - s / 2}};
    default:
        return {};
    }
}

namespace {

// The image's size and the title's natural size, as the button lays them out without insets.
std::pair<ui::Size, ui::Size> contentSizes(ui::Button& button, platform::FontLibrary& fonts) {
    const std::string title = button.currentTitle();
    const ui::Size titleSize = title.empty() ? ui::Size{} : ui::measureText(fonts, title, button.titleStyle(), {});
    const ui::Insets titleInsets = button.titleEdgeInsets(), imageInsets = button.imageEdgeInsets();
    button.setTitleEdgeInsets({});
    button.setImageEdgeInsets({});
    const ui::Size imageSize = button.contentRects(titleSize).image.size;
    button.setTitleEdgeInsets(titleInsets);
    button.setImageEdgeInsets(imageInsets);
    return {imageSize, titleSize};
}

}  // namespace

void layoutButtonWithEdgeInsetsStyle(ui::Button& button, platform::FontLibrary& fonts, int style, double space) {
    const auto [image, title] = contentSizes(button, fonts);
    const ImageTitleInsets insets = imageTitleInsets(style, space, image, title);
    button.setTitleEdgeInsets(insets.title);
    button.setImageEdgeInsets(insets.image);
}

void placeImageAboveTitle(ui::Button& button, platform::FontLibrary& fonts) {
    // Style 0 with a space of 10 is exactly title (0, -iw, -(5 + ih), 0), image (-(5 + th), 0, 0, -tw).
    layoutButtonWithEdgeInsetsStyle(button, fonts, 0, 10);
}

}  // namespace hv
