// The shared turntable page, in both orientations.
#include "sdk/gx/store/wheel_page_cell.h"

#include "sdk/gx/store/turntable_gift_view.h"
#include "sdk/gx/store/wheel_tip.h"

#include "platform/ui/gesture_recognizer.h"

#include <cmath>
#include <utility>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// `fontSize` in the page's own units, like the frame: the page may be of the other orientation than
// the screen.
std::shared_ptr<platform::ui::Button> drawButton(const GXViewKit& kit, const Rect& frame, const char* title,
                                                 std::string id, double fontSize) {
    // The label, its colour and its font come from here, while the caller passes a frame and font
    // size that it has already scaled.
    auto button = makeView<platform::ui::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::rgb(143, 62, 13));
    button->setFont("FZZhengHeiS-B-GB", fontSize);
    // Both states get the same art, so a press does not swap the background.
    for (const unsigned state : {platform::ui::kControlNormal, platform::ui::kControlHighlighted})
        button->setBackgroundImage(kit.images, "GXFUNSDK.bundle/mall/btn_lottery_normal", state);
    button->setAccessibilityId(std::move(id));
    return button;
}

// The panel's title as laid out before binding and after it (its height then measured).
struct PanelText {
    Rect title;                   // height 15 before binding
    // Still in unscaled design units, unlike `title`, which is scaled already; drawIt scales it
    // when it builds the text view.
    platform::ui::Size rule;
};

}  // namespace

// look_ is declared before wheel_, so it is filled first and wheel_ can read look_.wheel; the
// parameter `look` has been moved from by then.
template <class Base>
GXWheelPage<Base>::GXWheelPage(const GXPageServices& services, std::string kind, WheelPageLook look)
    : Base(services, std::move(kind)),
      look_(std::move(look)),
      wheel_(std::make_unique<TurntableWheel>(services.kit, look_.wheel)) {
    // The portrait base builds its views on request; the landscape one already has.
    if constexpr (kPortrait) Base::drawIt();
    // Unqualified, this is the class's own drawIt, which hides the base's. It must come after the
    // base has its views, since it adds to contentView() and in landscape reads the frame of
    // cellContentImage().
    drawIt();
}

template <class Base>
GXWheelPage<Base>::~GXWheelPage() = default;

// Only the branch for the actual base is instantiated, so a portrait base needs no L and a
// landscape base no P.
template <class Base>
double GXWheelPage<Base>::D(double x) const {
    if constexpr (kPortrait) return this->P(x);
    else return this->L(x);
}

// One base exposes the role as a member, the other through a call; draw() uses this to stay the
// same for both.
template <class Base>
const SuperRoleModel& GXWheelPage<Base>::role() const {
    if constexpr (kPortrait) return this->userInfo;
    else return this->userInfo();
}

// Callers pass both texts, and the one that does not belong to the orientation is dropped.
template <class Base>
void GXWheelPage<Base>::setRuleLine(const std::string& rule1, const std::string& rule2) {
    if constexpr (kPortrait) this->bottomTips().setText(rule2);
    else this->topTipLabel().setText(rule1);
}

// Builds the views once, parents before children, since later frames are derived from earlier
// ones. Texts, count and hub icon stay empty until bindWheel. The portrait values are set first
// and the landscape branch overrides them.
template <class Base>
void GXWheelPage<Base>::drawIt() {
    const auto& kit = this->services().kit;
    const auto design = [this](double x, double y, double w, double h) { return Rect{D(x), D(y), D(w), D(h)}; };
    const std::string id = look_.idPrefix;
    auto& content = this->contentView();

    Rect ringFrame = design(30, 5, 265, 285);
    Rect numsFrame = {D(266), 5, D(70), D(27)};
    Rect panelFrame = design(40, 268, 208, 115);
    const char* panelArt = "GXFUNSDK.bundle/portrait/frame_welfaregift";
    PanelText text{design(12, 8, 190, 15), {190, 100}};
    if constexpr (!kPortrait) {
        this->cellContentImage().setImage(kit.images, "GXFUNSDK.bundle/mall/bg_con_turnable");
        const Rect area = this->cellContentImage().frame();
        ringFrame = design(34, 80, 265, 285);
        numsFrame = {area.minX() + 2, area.minY() + 2, D(70), D(27)};
        // The ring's right edge lies at 34 + 265 = 299 design units, so the panel starts at 299 -
        // panelOffset; its top is 20 units below the top of the background art.
        panelFrame = {ringFrame.maxX() - D(look_.panelOffset), area.minY() + D(20), D(186), D(198)};
        panelArt = "GXFUNSDK.bundle/mall/frame_welfaregift";
        text = {design(24, 34, 135, 15), look_.ruleSize};
    }

    turnableBg_ = makeView<platform::ui::ImageView>(ringFrame);
    turnableBg_->setImage(kit.images, look_.ringArt);
    // The tappable centerImg_ sits two levels below the ring, so the ring has to take touches, as
    // centerMasking_ does further down.
    turnableBg_->setUserInteractionEnabled(true);
    turnableBg_->setAccessibilityId(id + ".ring");
    content.addSubview(turnableBg_);
    const Rect ring = turnableBg_->frame();

    // Placed from the ring's frame, so it follows the ring: in portrait the ring ends at 30 + 265
    // = 295, which puts the ornament at x 215 and y 5 + 12 = 17.
    floatImg_ = makeView<platform::ui::ImageView>({ring.maxX() - D(80), ring.minY() + D(12), D(58), D(52)});
    floatImg_->setImage(kit.images, "GXFUNSDK.bundle/mall/img_handshank");
    floatImg_->setAccessibilityId(id + ".float");
    content.addSubview(floatImg_);

    welfareNumsBg_ = makeView<platform::ui::ImageView>(numsFrame);
    welfareNumsBg_->setImage(kit.images, "GXFUNSDK.bundle/mall/frame_welfare_key");
    welfareNumsBg_->setAccessibilityId(id + ".numsBg");
    content.addSubview(welfareNumsBg_);
    const Rect plate = welfareNumsBg_->bounds();
    // The left 26 units of the plate stay free, and the count is centred in the remaining 70 - 26
    // = 44.
    welfareNums_ = makeView<platform::ui::Label>({D(26), 0, plate.size.width - D(26), plate.size.height});
    welfareNums_->setFont("FZLanTingKanHei-R-GBK", D(12));
    welfareNums_->setTextColor(Color::rgb(164, 70, 56));
    welfareNums_->setAlignment(platform::ui::TextAlignment::Center);
    welfareNums_->setAccessibilityId(id + ".nums");
    welfareNumsBg_->addSubview(welfareNums_);

    welfareBg_ = makeView<platform::ui::ImageView>(panelFrame);
    welfareBg_->setImage(kit.images, panelArt);
    welfareBg_->setUserInteractionEnabled(true);
    welfareBg_->setAccessibilityId(id + ".panel");
    content.addSubview(welfareBg_);
    // A child of the panel, so its frame counts from the panel's corner, not the page's.
    giftTitle_ = makeView<platform::ui::Label>(text.title);
    giftTitle_->setFont("FZLanTingKanHei-R-GBK", D(13));
    giftTitle_->setTextColor(Color::rgb(236, 107, 68));
    giftTitle_->setAlignment(platform::ui::TextAlignment::Left);
    giftTitle_->setNumberOfLines(1);
    giftTitle_->setAccessibilityId(id + ".title");
    welfareBg_->addSubview(giftTitle_);
    // A provisional place directly under the 15-unit title, in portrait at y 8 + 15 = 23;
    // bindWheel moves it once the title's height is known.
    giftContent_ = makeView<platform::ui::TextView>(
        {text.title.minX(), text.title.maxY(), D(text.rule.width), D(text.rule.height)});
    giftContent_->setEditable(false);
    giftContent_->setBackgroundColor(Color::clear());
    giftContent_->setFont("FZLanTingKanHei-R-GBK", D(10));
    giftContent_->setTextColor(Color::rgb(164, 70, 56));
    giftContent_->setAccessibilityId(id + ".content");
    welfareBg_->addSubview(giftContent_);

    const auto button = [&](const Rect& frame, const char* title, const char* suffix) {
        return drawButton(kit, frame, title, id + suffix, D(11));
    };
    // In portrait design units the ring ends at 5 + 285 = 290, so the five-draw button spans 295
    // to 321 and the one-draw button 327 to 353. Their left edge at 260 clears the panel, which
    // ends at 40 + 208 = 248.
    if constexpr (kPortrait) {
        // Stacked right of the panel below the ring, the five-draw button on top; the one-draw
        // button close under it, so that it stands above the page's bottom panel, not across its edge.
        lotteryBtnfive_ = button({D(260), ring.maxY() + D(5), D(68), D(26)}, "点击五连抽", ".drawFive");
        const Rect five = lotteryBtnfive_->frame();
        lotteryBtnOne_ = button({five.minX(), five.maxY() + D(6), D(68), D(26)}, "点击单抽", ".drawOne");
    } else {
        // Both buttons hang from the lower right corner of the background art. The five-draw
        // button keeps 76 - 68 = 8 units to the right edge, the one-draw button starts 86 further
        // left, leaving a gap of 18, and both end 4 units above the bottom.
        const Rect area = this->cellContentImage().frame();
        lotteryBtnfive_ = button({area.maxX() - D(76), area.maxY() - D(30), D(68), D(26)}, "点击五连抽", ".drawFive");
        const Rect five = lotteryBtnfive_->frame();
        lotteryBtnOne_ = button({five.minX() - D(86), area.maxY() - D(30), D(68), D(26)}, "点击单抽", ".drawOne");
    }
    // The cell owns its buttons, so it outlives their actions. The finger may lift outside.
    for (const auto event : {platform::ui::ControlEvent::TouchUpInside, platform::ui::ControlEvent::TouchUpOutside}) {
        lotteryBtnfive_->addTarget(event, [this](auto&) { lotteryFiveBtnClick(); });
        lotteryBtnOne_->addTarget(event, [this](auto&) { lotteryOneBtnClick(); });
    }
    content.addSubview(lotteryBtnfive_);
    content.addSubview(lotteryBtnOne_);

    // Called before the hub is added, so the hub comes later among the ring's subviews.
    wheel_->buildRing(*turnableBg_);

    // look_.hub counts from the ring's corner, because the hub is the ring's child and moves with
    // it.
    centerMasking_ = makeView<GXWheelHubView>(design(look_.hub.x, look_.hub.y, 77, 77));
    centerMasking_->setImage(kit.images, "GXFUNSDK.bundle/mall/bg_turmable_cmasking");
    centerMasking_->setUserInteractionEnabled(true);
    turnableBg_->addSubview(centerMasking_);
    // Fills the 77-unit hub exactly and is added before centerImg_, so the prize icon lies over it
    // and gets the tap.
    centerPropsBg_ = makeView<platform::ui::ImageView>({0, 0, D(77), D(77)});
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

// The notice and the wheel's parts are switched against each other, so exactly one side shows.
// Returning `any` lets a caller test the prize list and switch the views in one step.
template <class Base>
bool GXWheelPage<Base>::showWheel(bool any) {
    this->nosetLabel().setHidden(any);
    std::vector<platform::ui::View*> parts = {turnableBg_.get(),    floatImg_.get(),      welfareBg_.get(),
                                              welfareNumsBg_.get(), lotteryBtnOne_.get(), lotteryBtnfive_.get()};
    // pageParts() is virtual, and its pointers are used without a check, so an override must
    // return only views that exist already.
    for (platform::ui::View* part : pageParts()) parts.push_back(part);
    for (platform::ui::View* part : parts) part->setHidden(!any);
    return any;
}

// Can run again on each reload: it overwrites texts, slots and hub prize, then lays out the panel
// anew, because the rule's place depends on the height of the current title.
template <class Base>
void GXWheelPage<Base>::bindWheel(std::int64_t count, std::span<const Items> items, const std::string& title,
                                  const std::string& rule, const std::optional<Items>& hubItem) {
    const auto& kit = this->services().kit;
    welfareNums_->setText(std::to_string(count));
    wheel_->bindItems(items);
    hubItem_ = hubItem;
    // Without a remote image loader the icon is not requested, but hubItem_ is still set, so the
    // tooltip works.
    if (hubItem_ && kit.remoteImages) kit.remoteImages->setImageWithURL(*centerImg_, hubItem_->icon, "");
    giftTitle_->setText(title);
    giftContent_->setText(rule);
    // The same corner and width as in drawIt for each orientation; change them together, or the
    // title jumps on the first bind. The height 0 is a placeholder for the measured one.
    const Rect titleAt = kPortrait ? Rect{D(12), D(8), D(190), 0} : Rect{D(24), D(34), D(135), 0};
    const platform::ui::Size ruleSize = kPortrait ? platform::ui::Size{190, 100} : look_.ruleSize;
    // Rounded up before the margin is added: a measured height of 15.2 becomes 16, then 21.
    const double titleHeight = std::ceil(kit.measure(*giftTitle_, title, titleAt.size.width).height) + 5;
    giftTitle_->setFrame({titleAt.minX(), titleAt.minY(), titleAt.size.width, titleHeight});
    const Rect placed = giftTitle_->frame();
    // Starts 4 units left of the title and overlaps its padded box by 4. At scale 1 in portrait, a
    // title height of 21 gives x 12 - 4 = 8 and y 8 + 21 - 4 = 25.
    giftContent_->setFrame({placed.minX() - D(4), placed.maxY() - D(4), D(ruleSize.width), D(ruleSize.height)});
}

// Keeps one draw at a time: draw() switches both buttons off, and stopSpin or either of the two
// other reply callbacks switches them on again. A new way out of a draw must do this too.
template <class Base>
void GXWheelPage<Base>::setDrawButtonsLive(bool live) {
    lotteryBtnOne_->setUserInteractionEnabled(live);
    lotteryBtnfive_->setUserInteractionEnabled(live);
}

// The number of turns travels as text to the request, while the stop time goes only to the wheel's
// spin, so the two constants must be kept paired here.
template <class Base>
void GXWheelPage<Base>::lotteryOneBtnClick() { draw("1", kStopDrawOne); }
template <class Base>
void GXWheelPage<Base>::lotteryFiveBtnClick() { draw("5", kStopDrawFive); }

// Locks the buttons, sends the request and leaves the rest to one of three callbacks: prizes start
// the spin, a failure unlocks and shows its message, and a draw without a prize also asks for a
// reload.
template <class Base>
void GXWheelPage<Base>::draw(const char* turns, int stopTime) {
    setDrawButtonsLive(false);
    // Emptied before the request, so prizes of the previous draw cannot remain in the list while
    // this one runs.
    tempGiftArray_.clear();
    // The request holds the page only weakly, and each callback locks it anew. `show` is captured
    // apart from the page, so a message can still appear after the page is gone.
    std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
    const auto page = [weak] { return std::static_pointer_cast<GXWheelPage>(weak.lock()); };
    this->handleModel().getpropWelfare(
        menuId_, turns, role(), look_.drawPath,
        [page, stopTime](const std::vector<Items>& items) {
            const auto self = page();
            if (!self) return;
            // Stored before the spin starts, because stopSpin reads the prizes from here when the
            // wheel halts.
            self->tempGiftArray_ = items;
            // The spin holds the page, so it ends with its pop-up after the window went.
            self->wheel_->lotteryActionWithStopTime(stopTime, [raw = self.get()] { raw->stopSpin(); }, self);
        },
        [page, show = this->services().client.shower()](const std::string& message) {
            if (const auto self = page()) self->setDrawButtonsLive(true);
            if (show) show(message);
        },
        [page, show = this->services().client.shower()](const std::string& message) {
            // Taken without a prize: nothing to spin for or to list. The reload shows the count the
            // server now has, its message says why, and the buttons draw again.
            if (const auto self = page()) {
                self->setDrawButtonsLive(true);
                self->sendEvent(GXSubviewEventRefresh, self->menuId_);
            }
            if (show && !message.empty()) show(message);
        });
}

// Ends a successful draw: the buttons come back and the refresh goes out before the pop-up opens
// with the prizes that the reply stored.
template <class Base>
void GXWheelPage<Base>::stopSpin() {
    setDrawButtonsLive(true);
    this->sendEvent(GXSubviewEventRefresh, menuId_);
    auto pop = std::make_shared<GXTurnTableGiftView>(this->services().kit);
    pop->binData(tempGiftArray_, look_.wheel.popType);
    pop->setMoreBlock([] {});
    pop->show();
}

template <class Base>
void GXWheelPage<Base>::tapCenterImg() {
    // The steps go through centerMasking_, turnableBg_ and the content view to that view's parent.
    // The 4 must change if the hub is nested differently.
    platform::ui::View* cell = nthSuperview(*centerImg_, 4);
    // No hub prize means no tooltip. Otherwise the tip gets its own copy of the prize, so a later
    // bindWheel does not alter a tip on screen.
    if (!hubItem_ || !cell) return;
    // Kept above design y 367 and moved 55 right, in the page's own units.
    showWheelTip(this->services().kit, *cell, *centerImg_, std::make_shared<const Items>(*hubItem_), 0,
                 [this](Rect at, platform::ui::Size tip) { return tipOriginAbove(at, tip, D(367), D(55)); });
}

// The member definitions live in this source file, so only these two bases can be linked. Another
// base needs a line here and its `extern template` in the header.
template class GXWheelPage<GXPropsRightBaseCell>;
template class GXWheelPage<GXPorContentMallCell>;

}  // namespace gx
