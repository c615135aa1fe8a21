// The landscape welfare turntable page.
#include "sdk/gx/store/welfare_turntable_page.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/wheel_tip.h"

#include "platform/ui/gesture_recognizer.h"

#include <cmath>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

std::shared_ptr<platform::ui::Button> drawButton(const GXViewKit& kit, const Rect& frame, const char* title,
                                                 std::string id) {
    auto button = makeView<platform::ui::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::rgb(143, 62, 13));
    button->setFont("FZZhengHeiS-B-GB", kit.S(11));
    for (const unsigned state : {platform::ui::kControlNormal, platform::ui::kControlHighlighted})
        button->setBackgroundImage(kit.images, "GXFUNSDK.bundle/mall/btn_lottery_normal", state);
    button->setAccessibilityId(std::move(id));
    return button;
}

}  // namespace

GXWelfareTurnTableCell::GXWelfareTurnTableCell(const GXPageServices& services)
    : GXPropsRightBaseCell(services, std::string(kKind)),
      wheel_(std::make_unique<TurntableWheel>(services.kit, welfareWheel())) {
    drawIt();
}

GXWelfareTurnTableCell::~GXWelfareTurnTableCell() = default;

void GXWelfareTurnTableCell::drawIt() {
    const auto& kit = services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    auto& content = contentView();
    cellContentImage().setImage(kit.images, "GXFUNSDK.bundle/mall/bg_con_turnable");
    const Rect area = cellContentImage().frame();

    turnableBg_ = makeView<platform::ui::ImageView>(design(34, 80, 265, 285));
    turnableBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/turnable_welfare");
    turnableBg_->setUserInteractionEnabled(true);
    turnableBg_->setAccessibilityId("gx.welfare.ring");
    content.addSubview(turnableBg_);
    const Rect ring = turnableBg_->frame();

    floatImg_ = makeView<platform::ui::ImageView>({ring.maxX() - L(80), ring.minY() + L(12), L(58), L(52)});
    floatImg_->setImage(kit.images, "GXFUNSDK.bundle/mall/img_handshank");
    floatImg_->setAccessibilityId("gx.welfare.float");
    content.addSubview(floatImg_);

    welfareNumsBg_ = makeView<platform::ui::ImageView>({area.minX() + 2, area.minY() + 2, L(70), L(27)});
    welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_key");
    welfareNumsBg_->setAccessibilityId("gx.welfare.numsBg");
    content.addSubview(welfareNumsBg_);
    const Rect plate = welfareNumsBg_->bounds();
    welfareNums_ = makeView<platform::ui::Label>({L(26), 0, plate.size.width - L(26), plate.size.height});
    welfareNums_->setFont("FZLanTingKanHei-R-GBK", L(12));
    welfareNums_->setTextColor(Color::rgb(164, 70, 56));
    welfareNums_->setAlignment(platform::ui::TextAlignment::Center);
    welfareNums_->setAccessibilityId("gx.welfare.nums");
    welfareNumsBg_->addSubview(welfareNums_);

    advertBg_ = makeView<platform::ui::ImageView>({area.maxX() - L(156), area.minY() + L(2), L(146), L(43)});
    advertBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_welfareadvi");
    advertBg_->setUserInteractionEnabled(true);
    advertBg_->setAccessibilityId("gx.welfare.advert");
    content.addSubview(advertBg_);

    welfareBg_ = makeView<platform::ui::ImageView>({ring.maxX() - L(21), area.minY() + L(20), L(186), L(198)});
    welfareBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfaregift");
    welfareBg_->setUserInteractionEnabled(true);
    welfareBg_->setAccessibilityId("gx.welfare.panel");
    content.addSubview(welfareBg_);
    giftTitle_ = makeView<platform::ui::Label>(design(24, 34, 135, 16));
    giftTitle_->setFont("FZLanTingKanHei-R-GBK", L(13));
    giftTitle_->setTextColor(Color::rgb(236, 107, 68));
    giftTitle_->setAlignment(platform::ui::TextAlignment::Left);
    giftTitle_->setNumberOfLines(1);
    giftTitle_->setAccessibilityId("gx.welfare.title");
    welfareBg_->addSubview(giftTitle_);
    giftContent_ = makeView<platform::ui::TextView>(design(20, 46, 138, 134));
    giftContent_->setEditable(false);
    giftContent_->setBackgroundColor(Color::clear());
    giftContent_->setFont("FZLanTingKanHei-R-GBK", L(10));
    giftContent_->setTextColor(Color::rgb(164, 70, 56));
    giftContent_->setAccessibilityId("gx.welfare.content");
    welfareBg_->addSubview(giftContent_);

    lotteryBtnfive_ = drawButton(kit, {area.maxX() - L(76), area.maxY() - L(30), L(68), L(26)}, "点击五连抽",
                                 "gx.welfare.drawFive");
    lotteryBtnOne_ = drawButton(kit, {lotteryBtnfive_->frame().minX() - L(86), area.maxY() - L(30), L(68), L(26)},
                                "点击单抽", "gx.welfare.drawOne");
    // The cell owns its buttons, so it outlives their actions.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside}) {
        lotteryBtnfive_->addTarget(event, [this](auto&) { lotteryFiveBtnClick(); });
        lotteryBtnOne_->addTarget(event, [this](auto&) { lotteryOneBtnClick(); });
    }
    content.addSubview(lotteryBtnfive_);
    content.addSubview(lotteryBtnOne_);

    wheel_->buildRing(*turnableBg_);

    centerMasking_ = makeView<platform::ui::ImageView>(design(92, 90, 77, 77));
    centerMasking_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_turmable_cmasking");
    centerMasking_->setUserInteractionEnabled(true);
    turnableBg_->addSubview(centerMasking_);
    centerPropsBg_ = makeView<platform::ui::ImageView>({0, 0, L(77), L(77)});
    centerPropsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_welfareitem");
    centerPropsBg_->setUserInteractionEnabled(true);
    centerMasking_->addSubview(centerPropsBg_);
    centerImg_ = makeView<platform::ui::ImageView>(design(23, 22, 30, 30));
    centerImg_->setUserInteractionEnabled(true);
    centerImg_->setAccessibilityId("gx.welfare.center");
    centerImg_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterImg(); }));
    centerMasking_->addSubview(centerImg_);
}

void GXWelfareTurnTableCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXTurnTablePropsModel>(&found->second);
    model_ = model ? *model : GXTurnTablePropsModel{};
    queueDayGiftLook(model_.day_gift_get != 0);
    topTipLabel().setText(model_.rule_1);

    const WTMenu_Info info = model_.menu_info.value_or(WTMenu_Info{});
    const bool any = !info.items.empty();
    nosetLabel().setHidden(any);
    for (platform::ui::View* part : std::initializer_list<platform::ui::View*>{
             turnableBg_.get(), floatImg_.get(), welfareBg_.get(), advertBg_.get(), welfareNumsBg_.get(),
             lotteryBtnOne_.get(), lotteryBtnfive_.get()})
        part->setHidden(!any);
    if (!any) return;

    welfareNums_->setText(std::to_string(info.welfare_nums));
    wheel_->bindItems(info.items);
    if (info.rare_items && services().kit.remoteImages)
        services().kit.remoteImages->setImageWithURL(*centerImg_, info.rare_items->icon, "");
    giftTitle_->setText(info.title);
    giftContent_->setText(info.rule_content);
    const auto measured = services().kit.measure(*giftTitle_, info.title, L(135));
    const double titleHeight = std::ceil(measured.height) + 5;
    giftTitle_->setFrame({L(24), L(34), L(135), titleHeight});
    const Rect title = giftTitle_->frame();
    giftContent_->setFrame({title.minX() - L(4), title.maxY() - L(4), L(138), L(134)});
}

void GXWelfareTurnTableCell::setDrawButtonsLive(bool live) {
    lotteryBtnOne_->setUserInteractionEnabled(live);
    lotteryBtnfive_->setUserInteractionEnabled(live);
}

void GXWelfareTurnTableCell::lotteryOneBtnClick() { draw("1", kStopDrawOne); }
void GXWelfareTurnTableCell::lotteryFiveBtnClick() { draw("5", kStopDrawFive); }

void GXWelfareTurnTableCell::draw(const char* turns, int stopTime) {
    setDrawButtonsLive(false);
    tempGiftArray_.clear();
    std::weak_ptr<View> weak = weak_from_this();
    const auto page = [weak] { return std::static_pointer_cast<GXWelfareTurnTableCell>(weak.lock()); };
    handleModel().getpropWelfare(
        model_.menu_id, turns, userInfo(), "/getprop/welfare",
        [page, stopTime](const std::vector<Items>& items) {
            const auto self = page();
            if (!self) return;
            // An empty draw spins nothing and shows nothing; the buttons take taps again.
            if (items.empty()) {
                self->setDrawButtonsLive(true);
                return;
            }
            self->tempGiftArray_ = items;
            self->wheel_->lotteryActionWithStopTime(stopTime, [raw = self.get()] { raw->stopSpin(); }, self);
        },
        [page, show = services().client.shower()](const std::string& message) {
            if (const auto self = page()) self->setDrawButtonsLive(true);
            if (show) show(message);
        });
}

void GXWelfareTurnTableCell::stopSpin() {
    setDrawButtonsLive(true);
    sendEvent(GXSubviewEventRefresh, model_.menu_id);
    auto pop = std::make_shared<GXTurnTableGiftView>(services().kit);
    pop->binData(tempGiftArray_, welfareWheel().popType);
    pop->setMoreBlock([] {});
    pop->show();
}

void GXWelfareTurnTableCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

void GXWelfareTurnTableCell::tapCenterImg() {
    const auto& rare = model_.menu_info ? model_.menu_info->rare_items : std::nullopt;
    platform::ui::View* cell = nthSuperview(*centerImg_, 4);
    if (!rare || !cell) return;
    showWheelTip(services().kit, *cell, *centerImg_, std::make_shared<const Items>(*rare), 0,
                 [this](Rect at, platform::ui::Size tip) { return landscapeTipOrigin(services().kit, at, tip); });
}

void addStorePages(GiftPageTable& pages) {
    pages.add(12, GXWelfareTurnTableCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXWelfareTurnTableCell>(services); });
}

}  // namespace gx
