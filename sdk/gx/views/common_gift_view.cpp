// The reward pop-up.
#include "sdk/gx/views/common_gift_view.h"

#include "sdk/gx/views/prop_buttons.h"

#include "platform/ui/blur_view.h"

#include <string>

namespace gx {

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::makeView;

// Builds and runs a reward pop-up with a fixed message and a row of prize tiles. The constructor
// makes the fixed parts, binData fills the row, and show puts a cover and the pop-up into the key
// window. Both buttons end in dissmiss, which posts the removal to the run loop, but only the
// confirm button also runs the close block. The owner must hold the pop-up in a shared_ptr,
// because show and dissmiss take references from it.
GXCommonGiftView::GXCommonGiftView(const GXViewKit& kit) : kit_(kit) {
    const auto S = [&](double x) { return kit_.S(x); };
    setAccessibilityId("gx.reward");
    backBg_ = makeView<platform::ui::ImageView>({S(0), S(0), S(360), S(286)});
    backBg_->setImage(kit_.images, "GXFUNSDK.bundle/portrait/frame_propsbg");
    backBg_->setUserInteractionEnabled(true);
    backBg_->setAccessibilityId("gx.reward.background");

    closeBtn_ = makeView<Button>({S(315), S(20), S(36), S(36)});
    closeBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    closeBtn_->setAccessibilityId("gx.reward.close");
    // The buttons belong to the pop-up, so it outlives their actions.
    closeBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });

    contentBg_ = makeView<View>({S(40), S(70), S(280), S(70)});
    contentBg_->setBackgroundColor(Color::rgb(250, 235, 211));
    contentBg_->setCornerRadius(4);
    contentBg_->setClipsToBounds(true);
    contentBg_->setAccessibilityId("gx.reward.message.panel");
    // Takes the panel's frame and is added as its sibling, not its child, so both share the
    // pop-up's coordinates and the text lies over the panel.
    content_ = makeView<platform::ui::Label>(contentBg_->frame());
    content_->setText(kMessage);
    content_->setTextColor(Color::rgb(127, 95, 69));
    content_->setAlignment(platform::ui::TextAlignment::Center);
    content_->setNumberOfLines(0);
    content_->setFont("FZLanTingKanHei-R-GBK", S(14));
    content_->setAccessibilityId("gx.reward.message");

    scrollView_ = makeView<platform::ui::ScrollView>({S(30), S(155), S(300), S(65)});
    // The view receives the address of the loop, so the loop has to outlive it.
    scrollView_->setRunLoop(&kit_.loop);
    scrollView_->setContentSize({S(300), S(65)});
    scrollView_->setAccessibilityId("gx.reward.items");

    sureBtn_ = makeView<Button>({S(145), S(248), S(75), S(26)});
    sureBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/pop_litime_btn");
    platform::ui::TextAttributes title;
    title.fontName = "FZZhengHeiS-B-GB";
    title.fontSize = S(14);
    title.color = Color::rgb(143, 62, 13);
    title.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(252, 232, 109)};
    sureBtn_->setAttributedTitle(platform::ui::AttributedString("确 定", title));
    sureBtn_->setAccessibilityId("gx.reward.sure");
    sureBtn_->addTarget(ControlEvent::TouchUpInside, [this](auto&) { toLimitBuyViewClick(); });

    addSubview(backBg_);
    addSubview(closeBtn_);
    addSubview(contentBg_);
    addSubview(content_);
    addSubview(scrollView_);
    addSubview(sureBtn_);
    // In landscape the close button comes to the front; in portrait it rides on the background.
    if (kit_.landscape())
        addSubview(closeBtn_);
    else
        backBg_->addSubview(closeBtn_);
}

// Replaces the whole row, so it can be called again with another list; an empty list leaves no
// tiles and a content width of 0.
void GXCommonGiftView::binData(std::span<const Items> items) {
    const auto S = [&](double x) { return kit_.S(x); };
    // A copy of the list, since each removal below changes the scroll view's own.
    const auto old = scrollView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    for (size_t i = 0; i < items.size(); ++i) {
        // Tiles are 56 wide on the 60 pitch, which leaves gaps of 4: the third tile, with i = 2,
        // starts at 120.
        auto tile = makeView<GXJHPropsButton>({S(60.0 * static_cast<double>(i)), S(0), S(56), S(65)}, kit_);
        tile->setUserInteractionEnabled(false);
        tile->setAccessibilityId("gx.reward.item." + std::to_string(i));
        // Each tile gets its own copy of the item, so the caller's span need not outlive this
        // call.
        tile->setModel(std::make_shared<const Items>(items[i]));
        scrollView_->addSubview(tile);
    }
    // Six items make the content 360 wide in a 300-wide view, so the row can move by 60.
    scrollView_->setContentSize({S(60) * static_cast<double>(items.size()), S(65)});
}

void GXCommonGiftView::show() {
    platform::ui::Window* window = kit_.windows.keyWindow();
    if (!window) return;
    const platform::ui::Rect bounds = window->bounds();
    coverView_ = platform::ui::makeCover(bounds, Color::clear(), 0.5);
    coverView_->setAccessibilityId("gx.reward.cover");
    // Added before the pop-up, so that it lies beneath it and over what the window already shows.
    window->addSubview(coverView_);
    const auto S = [&](double x) { return kit_.S(x); };
    // The size is set first, then the centre moves the frame to the middle of the window without
    // changing that size.
    setFrame({S(0), S(0), S(360), S(286)});
    setCenter({bounds.minX() + bounds.size.width / 2, bounds.minY() + bounds.size.height / 2});
    window->addSubview(shared_from_this());
}

void GXCommonGiftView::dissmiss() {
    // Posted even on the main loop, so the pop-up leaves after the current event.
    std::weak_ptr<View> weak = weak_from_this();
    kit_.loop.post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& view = static_cast<GXCommonGiftView&>(*self);
        // No cover exists if show never ran or found no key window.
        if (view.coverView_) view.coverView_->removeFromSuperview();
        // Taken out by itself, since its parent differs by orientation: the pop-up in landscape,
        // the background in portrait.
        view.closeBtn_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

void GXCommonGiftView::toLimitBuyViewClick() {
    dissmiss();
    // The block is optional; without one the button only closes the pop-up.
    if (closeBlock_) closeBlock_();
}

}  // namespace gx
