// Wheel tooltips.
#include "sdk/gx/store/wheel_tip.h"

#include "platform/runloop/timer.h"

#include <vector>

namespace gx {

// Opens a prize's tooltip in a container: tips already there are removed, the new tip's size is
// read once its model is set, the caller's rule turns the anchor's box and that size into an
// origin, and a timer later removes the tip if it still exists.
std::shared_ptr<GXFloatTipView> showWheelTip(const GXViewKit& kit, platform::ui::View& container,
                                             const platform::ui::View& anchor, std::shared_ptr<const Items> model,
                                             std::int64_t type, const TipPlacement& place) {
    std::vector<std::shared_ptr<platform::ui::View>> old;
    // Collected first, so that removing a tip does not disturb the list being walked.
    for (const auto& view : container.subviews())
        if (view->kind() == GXFloatTipView::kKind) old.push_back(view);
    for (const auto& view : old) view->removeFromSuperview();

    auto tip = std::make_shared<GXFloatTipView>(kit);
    tip->setType(type);
    tip->setModel(std::move(model));
    const platform::ui::Size size = tip->frame().size;
    const platform::ui::Point origin = place(anchor.convertRect(anchor.bounds(), &container), size);
    tip->setFrame({origin.x, origin.y, size.width, size.height});
    container.addSubview(tip);

    std::weak_ptr<platform::ui::View> weak = tip;
    kit.loop.addTimer(platform::secondsToLoopTime(GXFloatTipView::kShowSeconds), [weak] {
        if (const auto shown = weak.lock()) shown->removeFromSuperview();
    });
    return tip;
}

platform::ui::Point tipOriginAbove(platform::ui::Rect at, platform::ui::Size tip, double bottom, double shift) {
    double y = at.minY();
    // With a top of 300, a height of 90 and a bottom of 367, 390 is too low, so y becomes 277.
    if (y + tip.height > bottom) y = bottom - tip.height;
    return {at.minX() + shift, y};
}

platform::ui::Point landscapeTipOrigin(const GXViewKit& kit, platform::ui::Rect at, platform::ui::Size tip) {
    return tipOriginAbove(at, tip, kit.L(367), kit.L(55));
}

}  // namespace gx
