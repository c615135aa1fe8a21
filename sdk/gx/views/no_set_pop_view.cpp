// The not-configured pop-up.
#include "sdk/gx/views/no_set_pop_view.h"

#include "sdk/gx/views/design_scale.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/image_view.h"

namespace gx {

using platform::ui::Rect;

GXJHNoSetPopView::GXJHNoSetPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images,
                                   const platform::ui::Screen& screen)
    : loop_(loop), screen_(screen) {
    setAccessibilityId("gx.noset");
    auto backBg = platform::ui::makeView<platform::ui::ImageView>({0, 0, 355, 180});
    backBg->setImage(images, "GXFUNSDK.bundle/portrait/bg_noset");
    backBg->setAccessibilityId("gx.noset.picture");
    addSubview(backBg);
    closeBtn_ = platform::ui::makeView<platform::ui::Button>({315, 15, 36, 36});
    closeBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_gift_selectclose");
    closeBtn_->setAccessibilityId("gx.noset.close");
    // The button belongs to the view, so the view outlives its action.
    closeBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    addSubview(closeBtn_);
}

void GXJHNoSetPopView::show(platform::ui::View& host) {
    coverView_ = platform::ui::makeCover(host.bounds(), platform::ui::Color::clear(), 0.5);
    coverView_->setAccessibilityId("gx.noset.cover");
    host.addSubview(coverView_);
    if (isLandscape(screen_.orientation)) {
        const auto L = [&](double x) { return landScale(screen_, x); };
        setFrame({L(333) - L(177), L(90), L(355), L(180)});
    } else {
        const auto P = [&](double x) { return porScale(screen_, x); };
        setFrame({P(375) / 2 - P(177), P(200), P(355), P(180)});
    }
    host.addSubview(shared_from_this());
}

void GXJHNoSetPopView::dissmiss() {
    std::weak_ptr<View> weak = weak_from_this();
    loop_.post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& view = static_cast<GXJHNoSetPopView&>(*self);
        if (view.coverView_) view.coverView_->removeFromSuperview();
        if (view.closeBtn_) view.closeBtn_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace gx
