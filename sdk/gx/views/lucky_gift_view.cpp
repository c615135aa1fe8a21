// The lucky-gift prompt.
#include "sdk/gx/views/lucky_gift_view.h"

namespace gx {

namespace {
// The landscape canvas's aspect, which squeezes a tall picture into the landscape frame.
constexpr double kLandAspect = 1.7786666666666666;
}  // namespace

GXJHLuckyGiftView::GXJHLuckyGiftView(platform::RunLoop& loop, platform::ui::ImageLibrary& images,
                                     const platform::ui::Screen& screen)
    : BootPopView(loop, screen, "gx.luck") {
    backBg_ = platform::ui::makeView<platform::ui::ImageView>({});
    backBg_->setImage(images, "GXFUNSDK.bundle/luck/img_luck");
    backBg_->setUserInteractionEnabled(true);
    backBg_->setAccessibilityId("gx.luck.picture");
    getBtn_ = platform::ui::makeView<platform::ui::Button>({});
    getBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/luck/btn_luck");
    getBtn_->setAccessibilityId("gx.luck.get");
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { luckyGiftBtnClick(); });

    const platform::ui::Size picture = backBg_->sizeThatFits();
    const bool wide = picture.height <= picture.width;
    if (wide && landscape()) {
        backBg_->setFrame({0, 0, L(575), L(310)});
        getBtn_->setFrame({L(232), L(260), L(110), L(45)});
    } else if (wide) {
        backBg_->setFrame({(P(310) - L(575)) / 2, (P(575) - L(310)) / 2, L(575), L(310)});
        getBtn_->setFrame({L(232), L(260), L(110), L(45)});
    } else if (!landscape()) {
        backBg_->setFrame({0, 0, P(330), P(540)});
        getBtn_->setFrame({P(110), P(480), P(110), P(45)});
    } else {
        const double width = L(330) / kLandAspect;
        backBg_->setFrame({(L(575) - width) / 2, 0, width, L(330)});
        getBtn_->setFrame({(width - L(110)) / 2, L(280), L(110), L(45)});
    }
    backBg_->addSubview(getBtn_);
    addSubview(backBg_);
    setLeaveButton(getBtn_);
}

void GXJHLuckyGiftView::show(platform::ui::View& host) {
    addCover(host);
    if (landscape()) centreOn(host, L(575), L(310));
    else centreOn(host, P(330), P(540));
    host.addSubview(shared_from_this());
}

void GXJHLuckyGiftView::luckyGiftBtnClick() {
    if (closeBlock_) closeBlock_();
    dissmiss();
}

}  // namespace gx
