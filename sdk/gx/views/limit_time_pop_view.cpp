// The daily limited-time prompt.
#include "sdk/gx/views/limit_time_pop_view.h"

#include "platform/ui/image_view.h"

#include <cmath>

namespace gx {

using platform::ui::Rect;

GXJHLimitTimePopView::GXJHLimitTimePopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images,
                                           const platform::ui::Screen& screen, Countdown& countdown)
    : BootPopView(loop, screen, "gx.limittime"), countdown_(countdown) {
    const auto design = [this](double x, double y, double w, double h) { return Rect{S(x), S(y), S(w), S(h)}; };
    const auto picture = [&](const char* name, const Rect& frame, const char* id) {
        auto view = platform::ui::makeView<platform::ui::ImageView>(frame);
        view->setImage(images, std::string("GXFUNSDK.bundle/gifts/") + name);
        view->setAccessibilityId(std::string("gx.limittime.") + id);
        addSubview(view);
        return view;
    };
    picture("pop_litime_bg", design(0, 12, 280, 115), "back");
    auto closeBtn = platform::ui::makeView<platform::ui::Button>(design(235, 0, 36, 36));
    closeBtn->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/pop_limitbuy_closebtn");
    closeBtn->setAccessibilityId("gx.limittime.close");
    closeBtn->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    addSubview(closeBtn);
    setLeaveButton(closeBtn);
    picture("pop_litime_title", design(10, 0, 110, 41), "title");
    const Rect upper = picture("pop_litime_con1", design(50, 40, 142, 25), "contenttop")->frame();
    picture("pop_litime_con2", {upper.origin.x + S(50), upper.origin.y + upper.size.height, S(134), S(22)}, "content");
    picture("pop_litime_right", design(240, 97, 48, 36), "right");

    auto go = platform::ui::makeView<platform::ui::Button>(design(115, 95, 54, 22));
    go->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/pop_litime_btn");
    platform::ui::TextAttributes title;
    title.fontName = "FZZhengHeiS-B-GB";
    title.fontSize = S(10);
    title.color = platform::ui::Color::rgb(143, 62, 13);
    go->setAttributedTitle(platform::ui::AttributedString("立即前往", title));
    go->setAccessibilityId("gx.limittime.go");
    go->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { toLimitTimeBtnClick(); });
    addSubview(go);

    countLabel_ = platform::ui::makeView<platform::ui::Label>(design(35, 103, 80, 15));
    countLabel_->setFont("FZZhengHeiS-B-GB", S(8));
    countLabel_->setTextColor(platform::ui::Color::rgb(141, 70, 7));
    countLabel_->setAlignment(platform::ui::TextAlignment::Left);
    countLabel_->setAccessibilityId("gx.limittime.count");
    addSubview(countLabel_);
}

void GXJHLimitTimePopView::show(platform::ui::View& host) {
    addCover(host);
    // Centred across the host: the design's place, x = 333 - 147 units, is the middle of a
    // 667-unit screen only, and leaves the prompt left of centre on a wider one.
    if (landscape()) centreAcross(host, L(75), L(295), L(133));
    else centreAcross(host, P(260), P(295), P(133));
    host.addSubview(shared_from_this());
    // An early close leaves the countdown running; its finish then finds no prompt.
    std::weak_ptr<View> weak = weak_from_this();
    countdown_.time(
        5,
        [weak](double remaining) {
            if (const auto self = weak.lock())
                static_cast<GXJHLimitTimePopView&>(*self).countLabel_->setText(
                    std::to_string(static_cast<int>(std::trunc(remaining))) + "秒后关闭");
        },
        [weak](const std::string&) {
            if (const auto self = weak.lock()) static_cast<GXJHLimitTimePopView&>(*self).dissmiss();
        },
        kLimitTimePopCloseKey);
}

void GXJHLimitTimePopView::toLimitTimeBtnClick() {
    dissmiss();
    if (viewBlock_) viewBlock_();
}

}  // namespace gx
