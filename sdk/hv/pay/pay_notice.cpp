// The pay result notice.
#include "sdk/hv/pay/pay_notice.h"

namespace hv {

namespace ui = platform::ui;

// Builds a fixed 280 by 160 card and wires its two buttons to doCancel and doGo, which pass
// payError and payStatus to the caller's blocks. The status label is filled separately through
// statusL(), so setting payStatus alone changes nothing on screen. A block is looked up when its
// button is tapped, so it may be set after construction.
HVPayNoticeView::HVPayNoticeView(ui::AppServices& services) : View(ui::Rect{{0, 0}, {280, 160}}) {
    setAccessibilityId(std::string(kId));
    setBackgroundColor(ui::Color::white());
    setCornerRadius(5);
    setClipsToBounds(true);
    statusL_ = ui::makeView<ui::Label>(ui::Rect{{0, 30}, {280, 40}});
    statusL_->setAccessibilityId("hv.payNotice.status");
    ui::TextStyle style;
    style.fontName = services.systemFontName();
    style.fontSize = 18;
    style.color = ui::Color::black();
    style.alignment = ui::TextAlignment::Center;
    statusL_->setStyle(style);
    addSubview(statusL_);
    auto button = [&](ui::Rect frame, const char* id, const char* title, ui::Color fill, ui::Color text) {
        auto made = ui::makeView<ui::Button>(frame);
        made->setAccessibilityId(id);
        made->setTitle(title);
        made->setTitleColor(text);
        made->setBackgroundColor(fill, ui::kControlNormal);
        made->setCornerRadius(4);
        addSubview(made);
        return made;
    };
    button({{20, 100}, {110, 40}}, "hv.payNotice.game", "返回游戏", ui::Color::rgb(240, 240, 240), ui::Color::black())
        ->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doCancel(); });
    button({{150, 100}, {110, 40}}, "hv.payNotice.box", "前往盒子", ui::Color::hex(0x6137E7), ui::Color::white())
        ->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doGo(); });
}

void HVPayNoticeView::doCancel() {
    auto block = goToGameBlock;
    if (!block) return;
    // Leaving the superview may drop the last owner of the card, while payError and payStatus are
    // still read for the block; this reference keeps them alive until it returns.
    auto self = shared_from_this();
    removeFromSuperview();
    block(payError, payStatus);
}

void HVPayNoticeView::doGo() {
    // Unlike doCancel, the card stays where it is, so taking it down is up to the block.
    auto block = goToApplyBlock;
    if (block) block(payError, payStatus);
}

void HVPayNoticeView::describe(nlohmann::json& out) const {
    View::describe(out);
    out["payStatus"] = payStatus;
    out["failed"] = payError.has_value();
}

}  // namespace hv
