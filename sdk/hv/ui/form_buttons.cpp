// Form button looks.
#include "sdk/hv/ui/form_buttons.h"

#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

namespace {

// Makes the titles and buttons of the SDK's forms, each a new view with the accessibility id and
// frame it is given. The buttons with text start from titled and then take their colours, font and
// shape; the eye button has pictures only and is built directly. No tap handler is attached and no
// selection is changed here, so both are left to the caller.
std::shared_ptr<ui::Button> titled(std::string id, std::string title, const ui::Rect& frame) {
    auto b = ui::makeView<ui::Button>(frame);
    b->setAccessibilityId(std::move(id));
    b->setTitle(std::move(title));
    return b;
}

}  // namespace

std::shared_ptr<ui::Label> formTitle(ui::AppServices& services, std::string id, std::string text, const ui::Rect& frame) {
    auto title = ui::makeView<ui::Label>(frame);
    title->setAccessibilityId(std::move(id));
    title->setText(std::move(text));
    // The colour is given as a number here, while the accent and grey shared by the buttons are
    // texts that go through colorWithHexString.
    title->setStyle({.fontName = services.systemFontName(), .fontSize = 17, .bold = true, .color = ui::Color::hex(0x333333)});
    return title;
}

std::shared_ptr<ui::Button> formActionButton(std::string id, std::string title, const ui::Rect& frame) {
    auto b = titled(std::move(id), std::move(title), frame);
    b->setBackgroundColor(colorWithHexString(kFormAccent));
    b->setTitleColor(ui::Color::white());
    b->setFont({}, 16);
    b->setCornerRadius(4);
    return b;
}

std::shared_ptr<ui::Button> formLinkButton(std::string id, std::string title, const ui::Rect& frame) {
    auto b = titled(std::move(id), std::move(title), frame);
    b->setTitleColor(colorWithHexString(kFormAccent));
    b->setFont({}, 13);
    return b;
}

std::shared_ptr<ui::Button> formCloseButton(std::string id, const ui::Rect& frame) {
    auto b = titled(std::move(id), "×", frame);
    b->setTitleColor(colorWithHexString(kFormGrey));
    b->setFont({}, 18);
    b->setBorderColor(colorWithHexString(kFormGrey));
    b->setBorderWidth(1);
    // Half the shorter side is the largest radius that fits: a 24 × 24 frame becomes a circle, and
    // 40 × 24 also gets 12, which rounds its ends. A square frame is therefore needed for a true
    // ring.
    b->setCornerRadius(std::min(frame.size.width, frame.size.height) / 2);
    return b;
}

std::shared_ptr<ui::Button> passwordEyeButton(ui::AppServices& services, std::string id, const ui::Rect& frame) {
    auto b = ui::makeView<ui::Button>(frame);
    b->setAccessibilityId(std::move(id));
    b->setImage(services.images(), sdkImageName(services, "hv_login_eye0.png"));
    // The second picture belongs to the selected state, so switching the button's selection swaps
    // the eye without setting an image again.
    b->setImage(services.images(), sdkImageName(services, "hv_login_eye1.png"), ui::kControlSelected);
    return b;
}

std::shared_ptr<ui::Button> checkBoxButton(ui::AppServices& services, std::string id, std::string title,
                                           const ui::Rect& frame) {
    auto b = titled(std::move(id), std::move(title), frame);
    b->setTitleColor(ui::Color::hex(0x666666));
    b->setFont({}, 12);
    b->setImage(services.images(), sdkImageName(services, "hv_login_check0.png"));
    b->setImage(services.images(), sdkImageName(services, "hv_login_check1.png"), ui::kControlSelected);
    // Keeps the box at the left edge of the frame however long the text is, so check boxes with
    // the same left edge line up.
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // Opens a 5-point gap between box and text. The right inset of -5 cancels the left one, so the
    // title moves over without losing width; with 5 on the left alone, a tight frame could cut the
    // text.
    b->setTitleEdgeInsets({0, 5, 0, -5});
    return b;
}

}  // namespace hv
