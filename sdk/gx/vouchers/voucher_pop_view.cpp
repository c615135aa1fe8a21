// The voucher notice and the voucher pop-ups' shell.
#include "sdk/gx/vouchers/voucher_pop_view.h"

namespace gx {

using platform::ui::makeView;
using platform::ui::Rect;

// Assembles the voucher notice from bundled art and gives the voucher pop-ups their common way
// onto the screen. A pop-up's constructor builds and nests its views in design units scaled by
// `S`, `makeCloseButton` ties the button to `dissmiss`, and `showOnKeyWindow` later lays down the
// cover and then the pop-up. A `shared_ptr` must own the pop-up before it is shown, because
// showing calls `shared_from_this`.
std::shared_ptr<platform::ui::ImageView> popupArt(const GXViewKit& kit, std::string_view name, const Rect& frame,
                                                  std::string id) {
    auto art = makeView<platform::ui::ImageView>(frame);
    art->setImage(kit.images, std::string(name));
    art->setAccessibilityId(std::move(id));
    return art;
}

std::shared_ptr<platform::ui::Button> GXVoucherPopup::makeCloseButton(const Rect& frame) {
    auto close = makeView<platform::ui::Button>(frame);
    close->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    close->setAccessibilityId(idPrefix() + ".close");
    // The pop-up owns the button, so it outlives the action.
    close->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    setLeaveButton(close);
    return close;
}

bool GXVoucherPopup::showOnKeyWindow(platform::ui::Size size, const platform::ui::Color& coverColour) {
    platform::ui::Window* window = kit_.windows.keyWindow();
    // Leaves before the cover is added, so a failed call puts nothing on the screen.
    if (!window) return false;
    addCover(*window);
    // The cover is the window's front view now.
    window->subviews().back()->setBackgroundColor(coverColour);
    centreOn(*window, size.width, size.height);
    window->addSubview(shared_from_this());
    return true;
}

GXVoucherPopView::GXVoucherPopView(const GXViewKit& kit)
    : GXVoucherPopup(kit, "gx.voucherpop") {
    backBg_ = popupArt(kit_, "GXFUNSDK.bundle/gifts/time_gift_selectbg", {S(0), S(26), S(320), S(180)},
                       "gx.voucherpop.background");
    closeBtn_ = makeCloseButton({S(280), S(20), S(36), S(36)});
    titleBg_ = popupArt(kit_, "GXFUNSDK.bundle/gifts/voucher_title", {S(110), S(0), S(100), S(25)},
                        "gx.voucherpop.title");
    // The width is taken from the background, so that view has to exist first. In design units it
    // is 320 - 42 = 278, which after the inset of 22 leaves 20 free on the right.
    contentBg_ = popupArt(kit_, "GXFUNSDK.bundle/gifts/voucher",
                          {S(22), S(74), backBg_->frame().size.width - S(42), S(25)}, "gx.voucherpop.voucher");
    addSubview(backBg_);
    addSubview(closeBtn_);
    // The title and the voucher are placed from the background's origin: the title's y of 0 lies
    // at 26 in the pop-up. The close button stays a child of the pop-up, so its y of 20 sits 6
    // units above the background's top.
    backBg_->addSubview(titleBg_);
    backBg_->addSubview(contentBg_);
}

void GXVoucherPopView::show() {
    // The height is the background's offset plus its own height, 26 + 180 = 206.
    showOnKeyWindow({S(320), S(206)}, platform::ui::Color::clear());
}

}  // namespace gx
