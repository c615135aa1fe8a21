// The portrait store base page cell.
#include "sdk/gx/store/portrait_store_base_cell.h"

namespace gx {

using platform::ui::Color;
using platform::ui::Rect;

// Turns the portrait gift page into the base of the store pages. Drawing first builds the gift
// page's views, then removes the title and rule, adds the bottom panel and moves the tip label
// onto it. The constructor does not draw: make() does so for a plain cell, and a derived page
// calls drawIt() itself. The gift button's art, frame and taps later follow the taken state.
GXPorContentMallCell::GXPorContentMallCell(const GXPageServices& services, std::string reuseIdentifier)
    : GXPorContentGiftCell(services, std::move(reuseIdentifier)) {
    setAccessibilityId("gx.porstore.page");
}

std::shared_ptr<GXPorContentMallCell> GXPorContentMallCell::make(const GXPageServices& services) {
    auto cell = std::make_shared<GXPorContentMallCell>(services, std::string(kKind));
    cell->drawIt();
    return cell;
}

void GXPorContentMallCell::drawIt() {
    GXPorContentGiftCell::drawIt();
    const auto design = [this](double x, double y, double w, double h) { return Rect{P(x), P(y), P(w), P(h)}; };
    // The store window shows the rule; a store page has no title of its own.
    titleLabel().removeFromSuperview();
    ruleLabel().removeFromSuperview();

    bottomBg_ = platform::ui::makeView<platform::ui::ImageView>(design(8, 361, 365, 84));
    bottomBg_->setImage(services().kit.images, "GXFUNSDK.bundle/portrait/bg_mallbottom");
    bottomBg_->setAccessibilityId("gx.porstore.bottombg");
    // Index 0 puts the panel behind the views already in the content view, so they stay visible
    // over it.
    contentView().insertSubview(bottomBg_, 0);

    auto& tips = bottomTips();
    tips.removeFromSuperview();
    // The label now counts from the panel's corner, so (32, 25) lies at (40, 386) on the page.
    tips.setFrame(design(32, 25, 270, 40));
    tips.setNumberOfLines(0);
    tips.setFont("FZZhengHeiS-B-GB", P(9));
    tips.setTextColor(Color::rgb(184, 93, 53));
    tips.setAlignment(platform::ui::TextAlignment::Left);
    tips.setAccessibilityId("gx.porstore.bottomtips");
    bottomBg_->addSubview(tips.shared_from_this());

    dayGiftImage().setFrame(design(313, 390, 52, 55));
    nosetLabel().setFrame(design(80, 180, 260, 46));
}

GXEventHandleViewModel& GXPorContentMallCell::handleModel() {
    if (!handleModel_) handleModel_ = std::make_unique<GXEventHandleViewModel>(services().client);
    return *handleModel_;
}

void GXPorContentMallCell::setDayGiftTaken(bool taken) {
    auto& button = dayGiftImage();
    if (taken) {
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({P(307), P(390), P(68), P(55)});
        // Moved in front so that other views do not cover the art; a button without a parent is
        // left as it is.
        if (button.superview()) button.superview()->bringSubviewToFront(button);
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/mall/img_float_gift");
        button.setFrame({P(313), P(390), P(52), P(55)});
    }
}

PortraitStorePageTable::PortraitStorePageTable()
    : PageClassTable(GXPorContentMallCell::kKind,
                     [](const GXPageServices& services) { return GXPorContentMallCell::make(services); }) {}

}  // namespace gx
