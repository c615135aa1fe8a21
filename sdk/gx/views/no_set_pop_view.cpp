// The not-configured pop-up.
#include "sdk/gx/views/no_set_pop_view.h"

#include "platform/ui/image_view.h"

namespace gx {

GXJHNoSetPopView::GXJHNoSetPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images,
                                   const platform::ui::Screen& screen)
    : BootPopView(loop, screen, "gx.noset") {
    auto backBg = platform::ui::makeView<platform::ui::ImageView>({0, 0, 355, 180});
    backBg->setImage(images, "GXFUNSDK.bundle/portrait/bg_noset");
    backBg->setAccessibilityId("gx.noset.picture");
    addSubview(backBg);
    auto closeBtn = platform::ui::makeView<platform::ui::Button>({315, 15, 36, 36});
    closeBtn->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    closeBtn->setAccessibilityId("gx.noset.close");
    // The button belongs to the view, so the view outlives its action.
    closeBtn->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    addSubview(closeBtn);
    setLeaveButton(std::move(closeBtn));
}

void GXJHNoSetPopView::show(platform::ui::View& host) {
    addCover(host);
    // Centred across the host: the design's place, x = 333 - 177 units, is the middle of a
    // 667-unit screen only, and leaves the prompt left of centre on a wider one.
    if (landscape()) centreAcross(host, L(90), L(355), L(180));
    else centreAcross(host, P(200), P(355), P(180));
    host.addSubview(shared_from_this());
}

}  // namespace gx
