// The level gift's pop-up.
#include "sdk/gx/views/limit_buy_pop_view.h"

#include "platform/ui/image_view.h"

namespace gx {

using platform::ui::Rect;

GXJHLimitBuyPopView::GXJHLimitBuyPopView(platform::RunLoop& loop, platform::ui::ImageLibrary& images,
                                         const platform::ui::Screen& screen, PropTileMaker makeTile)
    : BootPopView(loop, screen, "gx.limitbuy"), makeTile_(std::move(makeTile)) {
    const bool land = landscape();
    const std::string folder = land ? "GXFUNSDK.bundle/gifts/" : "GXFUNSDK.bundle/portrait/";
    const auto picture = [&](const std::string& name, const Rect& frame, const char* id) {
        auto view = platform::ui::makeView<platform::ui::ImageView>(frame);
        view->setImage(images, name);
        view->setAccessibilityId(std::string("gx.limitbuy.") + id);
        addSubview(view);
        return view;
    };
    const auto design = [this](double x, double y, double w, double h) { return Rect{S(x), S(y), S(w), S(h)}; };
    picture(folder + "pop_limitbuy_bg", land ? design(0, 26, 550, 221) : design(0, 26, 375, 274), "back");
    auto closeBtn = platform::ui::makeView<platform::ui::Button>(land ? design(510, 20, 36, 36) : design(335, 20, 36, 36));
    closeBtn->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/pop_limitbuy_closebtn");
    closeBtn->setAccessibilityId("gx.limitbuy.close");
    closeBtn->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });
    addSubview(closeBtn);
    setLeaveButton(closeBtn);
    picture(folder + "pop_limitbuytitle_bg", land ? design(327, 0, 175, 48) : design(160, 0, 175, 48), "title");
    const auto content =
        picture(folder + "pop_limitconten_bg", land ? design(98, 58, 354, 54) : design(60, 60, 280, 54), "content");

    const Rect c = content->frame();
    scrollView_ = platform::ui::makeView<platform::ui::ScrollView>(
        land ? Rect{c.origin.x, c.origin.y + c.size.height + 10, c.size.width, S(65)} : design(60, 144, 280, 65));
    scrollView_->setRunLoop(&loop);
    scrollView_->setContentSize(land ? platform::ui::Size{S(445), S(65)} : platform::ui::Size{S(280), S(65)});
    scrollView_->setAccessibilityId("gx.limitbuy.strip");
    addSubview(scrollView_);

    auto go = platform::ui::makeView<platform::ui::Button>(land ? design(284, 194, 75, 26) : design(150, 230, 75, 26));
    go->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_btn_normal");
    platform::ui::TextAttributes title;
    title.fontName = "YouSheBiaoTiHei";
    title.fontSize = S(14);
    title.color = platform::ui::Color::white();
    title.strokeWidth = -4;
    title.strokeColor = platform::ui::Color::rgb(121, 94, 24);
    go->setAttributedTitle(platform::ui::AttributedString("前往", title));
    go->setAccessibilityId("gx.limitbuy.go");
    go->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { toLimitBuyViewClick(); });
    addSubview(go);
}

void GXJHLimitBuyPopView::binData(std::span<const GXJHTLFitems> items) {
    while (!scrollView_->subviews().empty()) scrollView_->subviews().back()->removeFromSuperview();
    const double stripWidth = scrollView_->frame().size.width;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto tile = makeTile_ ? makeTile_(items[i]) : nullptr;
        if (!tile) continue;
        tile->setFrame({stripWidth - S(60.0 * static_cast<double>(i + 1)), 0, S(56), S(65)});
        tile->setUserInteractionEnabled(false);
        tile->setAccessibilityId("gx.limitbuy.item." + std::to_string(i));
        scrollView_->addSubview(tile);
    }
    scrollView_->setContentSize({S(60) * static_cast<double>(items.size()), S(65)});
}

void GXJHLimitBuyPopView::show(platform::ui::View& host) {
    addCover(host);
    if (landscape()) centreOn(host, L(550), L(248));
    else centreOn(host, P(375), P(300));
    host.addSubview(shared_from_this());
}

void GXJHLimitBuyPopView::toLimitBuyViewClick() {
    dissmiss();
    if (closeBlock_) closeBlock_();
}

}  // namespace gx
