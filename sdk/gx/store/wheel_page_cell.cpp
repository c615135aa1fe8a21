// The shared landscape turntable page.
#include "sdk/gx/store/wheel_page_cell.h"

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

GXWheelPageCell::GXWheelPageCell(const GXPageServices& services, std::string kind, WheelPageLook look)
    : GXPropsRightBaseCell(services, std::move(kind)),
      look_(std::move(look)),
      wheel_(std::make_unique<TurntableWheel>(services.kit, look_.wheel)) {
    drawIt();
}

GXWheelPageCell::~GXWheelPageCell() = default;

void GXWheelPageCell::drawIt() {
    const auto& kit = services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };
    const std::string id = look_.idPrefix;
    auto& content = contentView();
    cellContentImage().setImage(kit.images, "GXFUNSDK.bundle/mall/bg_con_turnable");
    const Rect area = cellContentImage().frame();

    turnableBg_ = makeView<platform::ui::ImageView>(design(34, 80, 265, 285));
    turnableBg_->setImage(kit.images, look_.ringArt);
    turnableBg_->setUserInteractionEnabled(true);
    turnableBg_->setAccessibilityId(id + ".ring");
    content.addSubview(turnableBg_);
    const Rect ring = turnableBg_->frame();

    floatImg_ = makeView<platform::ui::ImageView>({ring.maxX() - L(80), ring.minY() + L(12), L(58), L(52)});
    floatImg_->setImage(kit.images, "GXFUNSDK.bundle/mall/img_handshank");
    floatImg_->setAccessibilityId(id + ".float");
    content.addSubview(floatImg_);

    welfareNumsBg_ = makeView<platform::ui::ImageView>({area.minX() + 2, area.minY() + 2, L(70), L(27)});
    welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_key");
    welfareNumsBg_->setAccessibilityId(id + ".numsBg");
    content.addSubview(welfareNumsBg_);
    const Rect plate = welfareNumsBg_->bounds();
    welfareNums_ = makeView<platform::ui::Label>({L(26), 0, plate.size.width - L(26), plate.size.height});
    welfareNums_->setFont("FZLanTingKanHei-R-GBK", L(12));
    welfareNums_->setTextColor(Color::rgb(164, 70, 56));
    welfareNums_->setAlignment(platform::ui::TextAlignment::Center);
    welfareNums_->setAccessibilityId(id + ".nums");
    welfareNumsBg_->addSubview(welfareNums_);

    welfareBg_ = makeView<platform::ui::ImageView>(
        {ring.maxX() - L(look_.panelOffset), area.minY() + L(20), L(186), L(198)});
    welfareBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfaregift");
    welfareBg_->setUserInteractionEnabled(true);
    welfareBg_->setAccessibilityId(id + ".panel");
    content.addSubview(welfareBg_);
    giftTitle_ = makeView<platform::ui::Label>(design(24, 34, 135, 15));
    giftTitle_->setFont("FZLanTingKanHei-R-GBK", L(13));
    giftTitle_->setTextColor(Color::rgb(236, 107, 68));
    giftTitle_->setAlignment(platform::ui::TextAlignment::Left);
    giftTitle_->setNumberOfLines(1);
    giftTitle_->setAccessibilityId(id + ".title");
    welfareBg_->addSubview(giftTitle_);
    giftContent_ = makeView<platform::ui::TextView>(design(24, 49, look_.ruleSize.width, look_.ruleSize.height));
    giftContent_->setEditable(false);
    giftContent_->setBackgroundColor(Color::clear());
    giftContent_->setFont("FZLanTingKanHei-R-GBK", L(10));
    giftContent_->setTextColor(Color::rgb(164, 70, 56));
    giftContent_->setAccessibilityId(id + ".content");
    welfareBg_->addSubview(giftContent_);

    lotteryBtnfive_ =
        drawButton(kit, {area.maxX() - L(76), area.maxY() - L(30), L(68), L(26)}, "点击五连抽", id + ".drawFive");
    lotteryBtnOne_ = drawButton(kit, {lotteryBtnfive_->frame().minX() - L(86), area.maxY() - L(30), L(68), L(26)},
                                "点击单抽", id + ".drawOne");
    // The cell owns its buttons, so it outlives their actions. The finger may lift outside.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside}) {
        lotteryBtnfive_->addTarget(event, [this](auto&) { lotteryFiveBtnClick(); });
        lotteryBtnOne_->addTarget(event, [this](auto&) { lotteryOneBtnClick(); });
    }
    content.addSubview(lotteryBtnfive_);
    content.addSubview(lotteryBtnOne_);

    wheel_->buildRing(*turnableBg_);

    centerMasking_ = makeView<platform::ui::ImageView>(design(look_.hub.x, look_.hub.y, 77, 77));
    centerMasking_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_turmable_cmasking");
    centerMasking_->setUserInteractionEnabled(true);
    turnableBg_->addSubview(centerMasking_);
    centerPropsBg_ = makeView<platform::ui::ImageView>({0, 0, L(77), L(77)});
    centerPropsBg_->setImage(kit.images, look_.hubArt);
    centerPropsBg_->setUserInteractionEnabled(true);
    centerMasking_->addSubview(centerPropsBg_);
    centerImg_ = makeView<platform::ui::ImageView>(design(23, 22, 30, 30));
    centerImg_->setUserInteractionEnabled(true);
    centerImg_->setAccessibilityId(id + ".center");
    centerImg_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterImg(); }));
    centerMasking_->addSubview(centerImg_);
}

bool GXWheelPageCell::showWheel(bool any) {
    nosetLabel().setHidden(any);
    std::vector<platform::ui::View*> parts = {turnableBg_.get(),    floatImg_.get(),      welfareBg_.get(),
                                              welfareNumsBg_.get(), lotteryBtnOne_.get(), lotteryBtnfive_.get()};
    for (platform::ui::View* part : pageParts()) parts.push_back(part);
    for (platform::ui::View* part : parts) part->setHidden(!any);
    return any;
}

void GXWheelPageCell::bindWheel(std::int64_t count, std::span<const Items> items, const std::string& title,
                                const std::string& rule, const std::optional<Items>& hubItem) {
    welfareNums_->setText(std::to_string(count));
    wheel_->bindItems(items);
    hubItem_ = hubItem;
    if (hubItem_ && services().kit.remoteImages)
        services().kit.remoteImages->setImageWithURL(*centerImg_, hubItem_->icon, "");
    giftTitle_->setText(title);
    giftContent_->setText(rule);
    const double titleHeight = std::ceil(services().kit.measure(*giftTitle_, title, L(135)).height) + 5;
    giftTitle_->setFrame({L(24), L(34), L(135), titleHeight});
    const Rect placed = giftTitle_->frame();
    giftContent_->setFrame(
        {placed.minX() - L(4), placed.maxY() - L(4), L(look_.ruleSize.width), L(look_.ruleSize.height)});
}

void GXWheelPageCell::setDrawButtonsLive(bool live) {
    lotteryBtnOne_->setUserInteractionEnabled(live);
    lotteryBtnfive_->setUserInteractionEnabled(live);
}

void GXWheelPageCell::lotteryOneBtnClick() { draw("1", kStopDrawOne); }
void GXWheelPageCell::lotteryFiveBtnClick() { draw("5", kStopDrawFive); }

void GXWheelPageCell::draw(const char* turns, int stopTime) {
    setDrawButtonsLive(false);
    tempGiftArray_.clear();
    std::weak_ptr<View> weak = weak_from_this();
    const auto page = [weak] { return std::static_pointer_cast<GXWheelPageCell>(weak.lock()); };
    handleModel().getpropWelfare(
        menuId_, turns, userInfo(), look_.drawPath,
        [page, stopTime](const std::vector<Items>& items) {
            const auto self = page();
            if (!self) return;
            // An empty draw spins nothing and shows nothing; the buttons take taps again.
            if (items.empty()) {
                self->setDrawButtonsLive(true);
                return;
            }
            self->tempGiftArray_ = items;
            // The spin holds the page, so it ends with its pop-up after the window went.
            self->wheel_->lotteryActionWithStopTime(stopTime, [raw = self.get()] { raw->stopSpin(); }, self);
        },
        [page, show = services().client.shower()](const std::string& message) {
            if (const auto self = page()) self->setDrawButtonsLive(true);
            if (show) show(message);
        });
}

void GXWheelPageCell::stopSpin() {
    setDrawButtonsLive(true);
    sendEvent(GXSubviewEventRefresh, menuId_);
    auto pop = std::make_shared<GXTurnTableGiftView>(services().kit);
    pop->binData(tempGiftArray_, look_.wheel.popType);
    pop->setMoreBlock([] {});
    pop->show();
}

void GXWheelPageCell::tapCenterImg() {
    platform::ui::View* cell = nthSuperview(*centerImg_, 4);
    if (!hubItem_ || !cell) return;
    showWheelTip(services().kit, *cell, *centerImg_, std::make_shared<const Items>(*hubItem_), 0,
                 [this](Rect at, platform::ui::Size tip) { return landscapeTipOrigin(services().kit, at, tip); });
}

}  // namespace gx
