// The super turntable page in both orientations.
#include "sdk/gx/store/super_turntable_page.h"

#include "platform/ui/gesture_recognizer.h"

#include <algorithm>
#include <numbers>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

// The values are matched to the look's fields by position, so their order must be kept.
WheelPageLook superLook() {
    return {"gx.super", "GXFUNSDK.bundle/mall/turnable_super", "GXFUNSDK.bundle/mall/bg_superwelfareitem", 17,
            {94, 88},   {145, 128},                            "/getprop/superwelfare",                    superWheel()};
}

}  // namespace

double superProgressLength(std::int64_t used, std::int64_t extra, double length, bool fullWithoutGoal) {
    // Divided only with a goal: a goal of 0 would give inf or NaN.
    if (extra <= 0) return fullWithoutGoal && used > 0 ? length : 0;
    // For 3 used of 4 on a track of 146 the ratio is 0.75 and the fill 109.5; 5 of 4 returns the
    // full 146, so the bar can't outgrow its track. A negative count would give a negative ratio,
    // which the max below turns into 0.
    const float ratio = static_cast<float>(used) / static_cast<float>(extra);
    if (ratio >= 1) return length;
    return std::max(0.0, static_cast<double>(ratio) * length);
}

// With 5 used of 4 the text is "4/4". A goal of 0 needs no special case here, as nothing is
// divided: 3 of 0 reads "0/0".
std::string superProgressText(std::int64_t used, std::int64_t extra) {
    return std::to_string(std::min(used, extra)) + "/" + std::to_string(extra);
}

template <class Base>
GXSuperTurnTable<Base>::GXSuperTurnTable(const GXPageServices& services, std::string kind)
    : GXWheelPage<Base>(services, std::move(kind), superLook()) {
    const auto& kit = services.kit;
    // The base class depends on the template parameter, so its members are found only through
    // this->; the lambda keeps the geometry below short.
    const auto D = [this](double x) { return this->D(x); };
    const Rect panel = this->welfareBg().frame();
    const Rect ring = this->turnableBg().frame();
    constexpr bool portrait = GXWheelPage<Base>::kPortrait;
    const std::string art = portrait ? "GXFUNSDK.bundle/portrait/" : "GXFUNSDK.bundle/mall/";
    Rect track{D(307), D(105), D(14), D(kTrack)};
    Rect gift{ring.maxX(), D(230), D(38), D(38)};
    // The portrait instantiation drops this block at compile time, so its base needs no
    // cellContentImage. Landscape swaps the track's sides: 146 wide and 14 high instead of 14 by
    // 146.
    if constexpr (!portrait) {
        const Rect area = this->cellContentImage().frame();
        track = {panel.minX() + D(18), area.minY() + D(23), D(kTrack), D(14)};
        gift = {panel.minX(), area.minY() + D(10), D(38), D(38)};
    }
    progressBg_ = makeView<platform::ui::ImageView>(track);
    progressBg_->setImage(kit.images, art + "progress_super_bg");
    progressBg_->setAccessibilityId("gx.super.track");
    this->contentView().addSubview(progressBg_);
    // The fill lies in the track's own coordinates and covers all of it until setProgress gives it
    // a frame.
    progress_ = makeView<platform::ui::ImageView>({0, 0, track.size.width, track.size.height});
    progress_->setImage(kit.images, art + "progress_super");
    progress_->setAccessibilityId("gx.super.fill");
    progressBg_->addSubview(progress_);
    progressLabel_ = makeView<platform::ui::Label>({0, 0, D(kTrack), D(14)});
    progressLabel_->setFont("FZZhengHeiS-B-GB", D(10));
    progressLabel_->setTextColor(Color::rgb(255, 253, 251));
    progressLabel_->setAlignment(platform::ui::TextAlignment::Center);
    progressLabel_->setAccessibilityId("gx.super.progress");
    if constexpr (portrait) {
        // Turned a quarter clockwise about its bottom right corner, put at the track's bottom left:
        // it lies along the track and reads top to bottom.
        progressLabel_->setAnchorPoint({1, 1});
        // Measured from the anchor, the label spans x -146 to 0 and y -14 to 0. The quarter turn
        // maps (x, y) to (-y, x), giving x 0 to 14 and y -146 to 0; with the anchor at the track's
        // height of 146 that is exactly the track. Anchor, center and angle therefore have to
        // change together.
        progressLabel_->setCenter({0, track.size.height});
        progressLabel_->setTransform(platform::ui::AffineTransform::rotation(std::numbers::pi / 2));
    }
    progressBg_->addSubview(progressLabel_);

    centerGift_ = makeView<platform::ui::ImageView>(gift);
    centerGift_->setUserInteractionEnabled(true);
    centerGift_->setAccessibilityId("gx.super.claim");
    centerGift_->addGestureRecognizer(
        std::make_shared<platform::ui::TapGestureRecognizer>([this](auto&) { tapCenterGift(); }));
    this->contentView().addSubview(centerGift_);
}

template <class Base>
void GXSuperTurnTable<Base>::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXSuperTurnTableModel>(&found->second);
    // A missing menu entry, or one that holds another model type, resets the page to an empty
    // model, so a later tap can't claim the extra item of an earlier bind.
    model_ = model ? *model : GXSuperTurnTableModel{};
    this->menuId_ = model_.menu_id;
    // The daily gift and the rule line are set before the wheel is checked, so they follow the new
    // data even when there are no items to draw.
    this->queueDayGiftLook(model_.day_gift_get != 0);
    this->setRuleLine(model_.rule_1, model_.rule_2);
    const STMenu_Info info = model_.menu_info.value_or(STMenu_Info{});
    // Absent menu info counts as an empty item list. When showWheel answers false the bind ends
    // here, and the bar keeps the fill and text of the last bind.
    if (!this->showWheel(!info.items.empty())) return;
    this->bindWheel(info.super_welfare_nums, info.items, info.title, info.rule_content, info.select_extra_items);
    const auto& kit = this->services().kit;
    if (info.select_extra_items && kit.remoteImages)
        kit.remoteImages->setImageWithURL(*centerGift_, info.select_extra_items->icon, "");
    setProgress(info.super_welfare_nums_use, info.extra_items_nums);
}

template <class Base>
void GXSuperTurnTable<Base>::setProgress(std::int64_t used, std::int64_t extra) {
    const double track = this->D(kTrack), thickness = this->D(14);
    const std::string text = superProgressText(used, extra);
    if constexpr (GXWheelPage<Base>::kPortrait) {
        // Without a goal the portrait bar stays empty.
        const double fill = superProgressLength(used, extra, track, /*fullWithoutGoal=*/false);
        // The y axis points down, so the frame starts at the unfilled rest to make the bar grow
        // from the bottom. At 3 of 4 the fill is 109.5 and starts at 36.5.
        progress_->setFrame({0, track - fill, thickness, fill});
        platform::ui::TextAttributes look;
        look.fontName = "FZZhengHeiS-B-GB";
        look.fontSize = this->D(12);
        look.color = Color::rgb(255, 253, 251);
        look.strokeWidth = -2;
        look.strokeColor = Color::rgb(178, 110, 70);
        progressLabel_->setAttributedText(platform::ui::AttributedString(text, look));
    } else {
        // Here a missing goal shows a full bar once anything was used: 2 of 0 fills all 146.
        const double fill = superProgressLength(used, extra, track, /*fullWithoutGoal=*/true);
        progress_->setFrame({0, 0, fill, thickness});
        progressLabel_->setText(text);
    }
}

template <class Base>
void GXSuperTurnTable<Base>::dayGiftImageClick() {
    this->claimDayGift(model_.menu_id);
}

template <class Base>
void GXSuperTurnTable<Base>::tapCenterGift() {
    // Mixing the optional with nullopt makes the conditional yield a copy, which the reference
    // keeps alive until the function returns. Without menu info or an extra item no request is
    // sent.
    const auto& extra = model_.menu_info ? model_.menu_info->select_extra_items : std::nullopt;
    if (!extra) return;
    // The answer may arrive after the page is gone, so the callback holds it weakly. Success sends
    // a refresh event for menu 13; a failure is ignored and leaves the page as it is.
    std::weak_ptr<platform::ui::View> weak = this->weak_from_this();
    this->handleModel().getsuperpropWelfare(
        extra->mid, this->role(),
        [weak](const nlohmann::json&) {
            if (const auto self = weak.lock())
                static_cast<GXSuperTurnTable&>(*self).sendEvent(GXSubviewEventRefresh, kMenu);
        },
        [](const std::string&) {});
}

// The member definitions live in this source file and the header declares both instantiations
// extern, so a further base class needs its own line here or its users won't link.
template class GXSuperTurnTable<GXPropsRightBaseCell>;
template class GXSuperTurnTable<GXPorContentMallCell>;

}  // namespace gx
