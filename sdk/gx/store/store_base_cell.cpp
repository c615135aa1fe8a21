// The landscape store base page cell.
#include "sdk/gx/store/store_base_cell.h"

namespace gx {

using platform::ui::Color;
using platform::ui::Rect;

GXPropsRightBaseCell::GXPropsRightBaseCell(const GXPageServices& services, std::string reuseIdentifier)
    : GXRightViewCell(services, std::move(reuseIdentifier)) {
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    // The gift pages' title and rule have no place on a store page.
    for (platform::ui::View* unused :
         std::initializer_list<platform::ui::View*>{&titleLeftLine(), &titleLabel(), &titleBottomLine(), &ruleLabel()})
        unused->setHidden(true);

    dayGiftImage().setFrame(design(456, 305, 52, 55));
    // The button starts without a picture; setDayGiftTaken later puts in the one that fits the
    // gift's state.
    dayGiftImage().setBackgroundImage(std::shared_ptr<const platform::ui::Image>{});

    auto& tip = topTipLabel();
    tip.setFrame(design(15, 48, 150, 25));
    tip.setNumberOfLines(0);
    tip.setFont("FZLanTingHeiS-H-GB", L(8));
    tip.setTextColor(Color::rgb(218, 214, 211));
    tip.setAlignment(platform::ui::TextAlignment::Left);

    cellContentImage_ = platform::ui::makeView<platform::ui::ImageView>(design(10, 85, 445, 245));
    cellContentImage_->setAccessibilityId("gx.store.content");
    // After the rule line and before the notice, as the store lays them.
    contentView().insertSubview(cellContentImage_, 2);
    // The notice overlaps the content image, so it is brought to the front after that image has
    // been inserted.
    nosetLabel().setFrame(design(120, 180, 480, 46));
    contentView().bringSubviewToFront(nosetLabel());
}

GXEventHandleViewModel& GXPropsRightBaseCell::handleModel() {
    if (!handleModel_) handleModel_ = std::make_unique<GXEventHandleViewModel>(services().client);
    return *handleModel_;
}

// Both branches set picture, touch and frame in full, so a cell bound again can go from either
// look to the other. The two frames share their right edge, 440 + 68 = 456 + 52 = 508, so the
// wider received picture grows 16 units to the left. A received gift takes no taps.
void GXPropsRightBaseCell::setDayGiftTaken(bool taken) {
    auto& button = dayGiftImage();
    if (taken) {
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({L(440), L(305), L(68), L(55)});
        if (button.superview()) button.superview()->bringSubviewToFront(button);
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services().kit.images, "GXFUNSDK.bundle/mall/img_float_gift");
        button.setFrame({L(456), L(305), L(52), L(55)});
    }
}

void GXPropsRightBaseCell::queueDayGiftLook(bool taken) {
    // The posted task may run after the cell is gone, so it holds only a weak reference and does
    // nothing when the lock fails. The cast back is valid because the pointer came from this
    // object, and the virtual call reaches a subclass's own look.
    std::weak_ptr<View> weak = weak_from_this();
    services().kit.loop.post([weak, taken] {
        if (const auto self = weak.lock()) static_cast<GXPropsRightBaseCell&>(*self).setDayGiftTaken(taken);
    });
}

}  // namespace gx
