// The voucher rules pop-up.
#include "sdk/gx/vouchers/voucher_rule_view.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Shows the fixed voucher rules in a framed pop-up whose close and confirm buttons both end in
// `dissmiss`. The text is made on the first call of `ruleText` and then kept, so the reference it
// returns stays valid. The constructor lays everything out for the orientation the pop-up is made
// in, and `show` only passes the size and the cover's colour to the shell.
const std::string& GXJHVoucherRuleView::ruleText() {
    static const std::string text =
        "1、每个账号只能兑换一次，只可兑换128元的充值货 币，不可参与充值的运营活动，也不可以获取线下返利， 不可参与任何活动；"
        "\n 2、可以兑换我们公司旗下的任意一款游戏的128元充 值货币（只有充值货币，并不是充值）包括本游戏；"
        "\n 3、活动最终解释权归本公司所有。";
    return text;
}

GXJHVoucherRuleView::GXJHVoucherRuleView(const GXViewKit& kit) : GXVoucherPopup(kit, "gx.voucher.rules") {
    backBg_ = popupArt(kit_, "GXFUNSDK.bundle/portrait/frame_bgprops", {S(0), S(0), S(360), S(286)},
                       "gx.voucher.rules.background");
    // In portrait the close button becomes a child of this image view, which then has to take
    // touches for it.
    backBg_->setUserInteractionEnabled(true);
    titleBg_ = popupArt(kit_, "GXFUNSDK.bundle/portrait/frame_bgprops_ruletitle", {S(143), S(35), S(73), S(15)},
                        "gx.voucher.rules.title");
    closeBtn_ = makeCloseButton({S(315), S(20), S(36), S(36)});

    content_ = makeView<platform::ui::Label>({S(36), S(70), S(292), S(120)});
    // Zero lifts the line limit, so the three items can wrap within the label's width.
    content_->setNumberOfLines(0);
    content_->setAlignment(platform::ui::TextAlignment::Left);
    content_->setTextColor(Color::rgb(143, 62, 13));
    content_->setFont("FZLanTingKanHei-R-GBK", S(14));
    content_->setText(ruleText());
    content_->setAccessibilityId("gx.voucher.rules.text");

    sureBtn_ = makeView<platform::ui::Button>({S(140), S(248), S(84), S(32)});
    sureBtn_->setBackgroundImage(kit_.images, "GXFUNSDK.bundle/gifts/pop_litime_btn");
    platform::ui::TextAttributes title;
    title.fontName = "FZZhengHeiS-B-GB";
    title.fontSize = S(16);
    title.color = Color::rgb(143, 62, 13);
    title.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(252, 232, 109)};
    sureBtn_->setAttributedTitle(platform::ui::AttributedString("确 定", title));
    sureBtn_->setAccessibilityId("gx.voucher.rules.sure");
    // The raw `this` is enough, because the pop-up owns the button.
    sureBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dissmiss(); });

    // The background goes in first so that the title, text and buttons are drawn above it.
    addSubview(backBg_);
    addSubview(titleBg_);
    addSubview(closeBtn_);
    addSubview(content_);
    addSubview(sureBtn_);
    // In portrait the close button rides on the background, which lies at the origin.
    if (!landscape()) backBg_->addSubview(closeBtn_);
}

// The size equals the background's frame, which lies at the origin and so fills the pop-up.
void GXJHVoucherRuleView::show() { showOnKeyWindow({S(360), S(286)}, Color::rgb(0, 0, 0, 0.3)); }

}  // namespace gx
