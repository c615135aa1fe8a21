// The base landscape page cell.
#include "sdk/gx/pages/base_page_cell.h"

#include "sdk/gx/views/common_gift_view.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

GXRightViewCell::GXRightViewCell(const GXPageServices& services, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), services_(services) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    drawIt();
}

void GXRightViewCell::drawIt() {
    const auto& kit = services_.kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& content = contentView();

    dayGiftImage_ = makeView<platform::ui::Button>(design(483, 307, 62, 60));
    dayGiftImage_->setAccessibilityId("gx.page.dayGift");
    // The cell owns the button, so the cell outlives its action.
    dayGiftImage_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { dayGiftImageClick(); });
    content.addSubview(dayGiftImage_);

    topTipLabel_ = makeView<platform::ui::Label>(design(12, 22, 533, 22));
    topTipLabel_->setFont("FZCuYuan-M03S", L(12));
    topTipLabel_->setTextColor(Color::rgb(101, 80, 46));
    topTipLabel_->setAlignment(platform::ui::TextAlignment::Left);
    topTipLabel_->setAccessibilityId("gx.page.topTip");
    content.addSubview(topTipLabel_);

    titleLeftLine_ = makeView<platform::ui::ImageView>(design(20, 70, 2, 16));
    titleLeftLine_->setImage(kit.images, "GXFUNSDK.bundle/gifts/title_left_line");
    titleLeftLine_->setAccessibilityId("gx.page.titleLeftLine");
    content.addSubview(titleLeftLine_);

    // The cell has no width before the table sizes it, so the title spans the page's design width.
    titleLabel_ = makeView<platform::ui::Label>(Rect{L(28), L(63), L(545) - L(28), L(25)});
    titleLabel_->setFont("YouSheBiaoTiHei", L(20));
    titleLabel_->setTextColor(Color::rgb(85, 53, 61));
    titleLabel_->setAlignment(platform::ui::TextAlignment::Left);
    titleLabel_->setAccessibilityId("gx.page.title");
    content.addSubview(titleLabel_);

    titleBottomLine_ = makeView<platform::ui::ImageView>(design(28, 90, 125, 1));
    titleBottomLine_->setImage(kit.images, "GXFUNSDK.bundle/gifts/title_bottom_line");
    titleBottomLine_->setAccessibilityId("gx.page.titleBottomLine");
    content.addSubview(titleBottomLine_);

    const Rect title = titleLabel_->frame();
    ruleLabel_ = makeView<platform::ui::Label>(
        Rect{title.minX(), title.maxY() + L(2), L(545) - title.minX() - L(65), L(40)});
    ruleLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    ruleLabel_->setNumberOfLines(0);
    ruleLabel_->setTextColor(Color::rgb(101, 80, 46));
    ruleLabel_->setAlignment(platform::ui::TextAlignment::Left);
    ruleLabel_->setAccessibilityId("gx.page.rule");
    content.addSubview(ruleLabel_);

    nosetLabel_ = makeView<platform::ui::Label>(design(150, 180, 480, 46));
    nosetLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    nosetLabel_->setTextColor(Color::rgb(136, 98, 69));
    nosetLabel_->setAlignment(platform::ui::TextAlignment::Left);
    platform::ui::AttributedString notice;
    notice.append(platform::ui::AttributedString::attachment(
        {"GXFUNSDK.bundle/gifts/voucher_reco_icon", kit.images.image("GXFUNSDK.bundle/gifts/voucher_reco_icon"),
         Rect{0, L(-20), L(46), L(46)}}));
    notice.append(kEndedNotice);
    nosetLabel_->setAttributedText(std::move(notice));
    nosetLabel_->setHidden(true);
    nosetLabel_->setAccessibilityId("gx.page.ended");
    content.addSubview(nosetLabel_);
}

void GXRightViewCell::binDataWithEvent(const std::string&, const MenuTable&, int) {}

void GXRightViewCell::bindPage(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    boundMenu_ = menuId;
    binDataWithEvent(menuId, data, subViewIndex);
}

GXJHPropsGiftsViewModel& GXRightViewCell::viewModel() {
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(services_.client);
    return *viewModel_;
}

void GXRightViewCell::sendEvent(int type, const nlohmann::json& data) const {
    if (eventHandler_) eventHandler_(type, data);
}

void GXRightViewCell::setDayGiftTaken(bool taken) {
    auto& button = *dayGiftImage_;
    if (taken) {
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/mall/img_float_giftgeted");
        button.setUserInteractionEnabled(false);
        button.setFrame({L(478), L(305), L(68), L(55)});
        if (button.superview()) button.superview()->bringSubviewToFront(button);
    } else {
        button.setUserInteractionEnabled(true);
        button.setBackgroundImage(services_.kit.images, "GXFUNSDK.bundle/gifts/img_float_gift");
        button.setFrame({L(483), L(307), L(62), L(60)});
    }
}

void GXRightViewCell::claimDayGift(const std::string& menuId) {
    std::weak_ptr<View> weak = weak_from_this();
    viewModel().dayGiftImageGet(
        menuId, userInfo_,
        [weak, menuId](const std::vector<Items>& items) {
            const auto self = weak.lock();
            if (!self) return;
            auto& cell = static_cast<GXRightViewCell&>(*self);
            cell.setDayGiftTaken(true);
            auto pop = std::make_shared<GXCommonGiftView>(cell.services_.kit);
            pop->binData(items);
            pop->show();
            cell.sendEvent(GXSubviewEventRefresh, menuId);
        },
        [](const std::string&) {});
}

void GXRightViewCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["menu"] = boundMenu_;
}

}  // namespace gx
