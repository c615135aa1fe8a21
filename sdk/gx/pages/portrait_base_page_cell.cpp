// The portrait base page cell.
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include "sdk/gx/pages/gift_page_parts.h"

namespace gx {

using platform::ui::Color;
using platform::ui::Label;
using platform::ui::makeView;
using platform::ui::TextAlignment;

// Builds the views that the portrait gift pages share and moves the daily gift button between its
// open, taken and just-claimed looks. The constructor fixes the content size that drawIt then
// reads; until drawIt has run, the label and button accessors dereference null pointers. A claim
// goes through the cell's own view model and ends in a refresh event to the window's block. A look
// queued for the loop's next turn carries the binding number it was made under, so a later binding
// cancels it.
platform::ui::AttributedString ruleParagraphText(std::string_view text) {
    platform::ui::TextAttributes style;
    style.paragraph = platform::ui::ParagraphStyle{.alignment = platform::ui::TextAlignment::Left,
                                                   .lineSpacing = 2,
                                                   .firstLineHeadIndent = 15};
    return platform::ui::AttributedString(text, style);
}

GXPorContentGiftCell::GXPorContentGiftCell(const GXPageServices& services, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), services_(services) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setFrame({0, 0, kDefaultWidth, kDefaultHeight});
    // Must be set before drawIt, which places the gift button from the content view's size. Both
    // frames are plain 320 by 44, not scaled by P.
    contentView().setFrame({0, 0, kDefaultWidth, kDefaultHeight});
    setAccessibilityId("gx.porpage");
}

std::shared_ptr<GXPorContentGiftCell> GXPorContentGiftCell::make(const GXPageServices& services) {
    // drawIt is virtual, so it is called on the finished object: from the base constructor it
    // would not reach a page's override.
    auto cell = std::make_shared<GXPorContentGiftCell>(services, std::string(kKind));
    cell->drawIt();
    return cell;
}

void GXPorContentGiftCell::drawIt() {
    // With the constructor's 320 by 44 the button starts at P(258), P(-16). This is only a first
    // place; setDayGiftTaken gives it another frame.
    const platform::ui::Size content = contentView().bounds().size;
    dayGiftImage_ = makeView<platform::ui::Button>(
        {P(content.width - 62), P(content.height - 60), 62, 60});
    dayGiftImage_->setAccessibilityId("gx.porpage.daygift");
    // The button belongs to the cell, so the cell outlives its action.
    dayGiftImage_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dayGiftImageClick(); });

    bottomTipLabel_ = makeView<Label>({P(22), P(484), P(320), P(22)});
    bottomTipLabel_->setFont("FZLanTingKanHei-R-GBK", P(10));
    bottomTipLabel_->setTextColor(Color::rgb(101, 80, 46));
    bottomTipLabel_->setNumberOfLines(0);
    bottomTipLabel_->setAlignment(TextAlignment::Center);
    bottomTipLabel_->setAccessibilityId("gx.porpage.bottomtip");

    titleLabel_ = makeView<Label>({P(30), P(15), P(150), P(30)});
    titleLabel_->setFont("YouSheBiaoTiHei", P(20));
    titleLabel_->setTextColor(Color::rgb(85, 53, 61));
    titleLabel_->setAlignment(TextAlignment::Center);
    titleLabel_->setAccessibilityId("gx.porpage.title");

    // The title's frame is already scaled, so only the gap of 12 goes through P. At scale 1 the
    // rule starts at y 15 + 30 + 12 = 57 and ends at 97.
    const platform::ui::Rect title = titleLabel_->frame();
    ruleLabel_ = makeView<Label>({title.minX(), title.maxY() + P(12), P(220), P(40)});
    ruleLabel_->setFont("FZLanTingKanHei-R-GBK", P(11));
    ruleLabel_->setTextColor(Color::rgb(101, 80, 46));
    ruleLabel_->setNumberOfLines(0);
    ruleLabel_->setAlignment(TextAlignment::Left);
    ruleLabel_->setAccessibilityId("gx.porpage.rule");

    nosetLabel_ = makeView<Label>({P(80), P(220), P(260), P(46)});
    nosetLabel_->setTextColor(Color::rgb(136, 98, 69));
    nosetLabel_->setAlignment(TextAlignment::Left);
    nosetLabel_->setFont("FZLanTingKanHei-R-GBK", P(12));
    nosetLabel_->setAttributedText(porIconNotice(services_.kit, "此活动为限时活动，活动时间已结束。"));
    // Hidden until a page finds it has no activity to show, as the holiday page does when its grid
    // reports false.
    nosetLabel_->setHidden(true);
    nosetLabel_->setAccessibilityId("gx.porpage.noset");

    contentView().addSubview(dayGiftImage_);
    contentView().addSubview(bottomTipLabel_);
    contentView().addSubview(titleLabel_);
    contentView().addSubview(ruleLabel_);
    contentView().addSubview(nosetLabel_);
}

void GXPorContentGiftCell::binDataWithEvent(const std::string&, const MenuTable&, int) {}

// Made on the first call and kept for the cell's life, so a page that sends no request never
// builds one.
GXJHPropsGiftsViewModel& GXPorContentGiftCell::viewModel() {
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(services_.client);
    return *viewModel_;
}

void GXPorContentGiftCell::queueDayGiftLook(bool taken) {
    // The queued task holds the page weakly and does nothing if the page is gone by then. The
    // binding number is copied now: if a look is queued under binding 3 and beginBinding then
    // moves to 4, the task finds 3 is not 4 and leaves the button alone.
    std::weak_ptr<View> weak = weak_from_this();
    services_.kit.loop.post([weak, taken, binding = binding_] {
        const auto self = weak.lock();
        auto* page = static_cast<GXPorContentGiftCell*>(self.get());
        if (page && page->isBinding(binding)) page->setDayGiftTaken(taken);
    });
}

// Both branches set the art, the touch state and the frame, because the same button goes back from
// taken to open when the page is bound again.
void GXPorContentGiftCell::setDayGiftTaken(bool taken) {
    auto& button = dayGiftImage();
    if (taken) {
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({P(305), P(470), P(68), P(55)});
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/gifts/img_float_gift");
        button.setFrame({P(313), P(465), P(62), P(60)});
    }
    // Pages add their views after the base's, so the button would otherwise lie under them.
    if (button.superview()) button.superview()->bringSubviewToFront(button);
}

void GXPorContentGiftCell::showDayGiftClaimed() {
    // Comes first because it sets a frame of its own, which would overwrite the claimed one. The
    // two frames are equal here and differ only where a page overrides claimedDayGiftFrame, whose
    // design units are scaled below.
    setDayGiftTaken(true);
    const platform::ui::Rect f = claimedDayGiftFrame();
    dayGiftImage().setFrame({P(f.minX()), P(f.minY()), P(f.size.width), P(f.size.height)});
}

void GXPorContentGiftCell::claimDayGift(const std::string& menuId) {
    // Both callbacks receive the page as a plain View, and the casts hold because the weak pointer
    // passed in is this cell's. The menu id is captured by copy, so the refresh does not depend on
    // the caller's string.
    claimDailyGift(
        viewModel(), services_.kit, menuId, userInfo, weak_from_this(),
        [](View& self) { static_cast<GXPorContentGiftCell&>(self).showDayGiftClaimed(); },
        [menuId](View& self) { static_cast<GXPorContentGiftCell&>(self).sendEvent(GXSubviewEventRefresh, menuId); });
}

void GXPorContentGiftCell::setBottomTip(const std::string& text) {
    platform::ui::TextAttributes tip;
    tip.fontName = "FZLanTingKanHei-R-GBK";
    tip.fontSize = P(10);
    tip.color = Color::rgb(114, 68, 11);
    tip.shadow = platform::ui::TextShadow{{0, 1}, 0, Color::rgb(244, 241, 233)};
    bottomTipLabel().setAttributedText(platform::ui::AttributedString(text, tip));
}

void GXPorContentGiftCell::sendEvent(int type, const nlohmann::json& data) const {
    // Copied: the window may bind the page again from inside the block.
    if (const auto block = eventHandlerBlock) block(type, data);
}

}  // namespace gx
