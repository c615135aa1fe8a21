// The holiday tier card.
#include "sdk/gx/pages/holiday_child_cell.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::Rect;

namespace {

// The length of the UTF-8 character starting with this byte (a stray byte counts as one).
size_t charLength(unsigned char lead) {
    // The ranges are tested from the top down, since each test would also accept the larger bytes.
    // 0xE7, for example, fails the first test and gives 3. Continuation bytes, 0x80 to 0xBF, fall
    // through to 1, so the caller still moves forward.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

std::string setVerticalText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // The length is cut to the bytes left, so i ends exactly at the text's size even when the
        // last character is incomplete.
        const size_t n = std::min(charLength(static_cast<unsigned char>(text[i])), text.size() - i);
        // The break goes before each character but the first, so the result has no empty line at
        // its end.
        if (!out.empty()) out += '\n';
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

Rect holidayTileFrame(size_t index) {
    // The row is an integer division, so both tiles of a pair share it: index 3 gives column 1 and
    // row 1, which is x 76 and y 70.
    return {20 + 56.0 * static_cast<double>(index % 2), kHolidayRowPitch * static_cast<double>(index / 2), 50, 65};
}

// Both 4 and 5 tiles give 3 pitches, 210 units: with 5 the last row is half filled, with 4 it is
// empty. No tiles still give one pitch of 70.
double holidayContentHeight(size_t count) { return kHolidayRowPitch * static_cast<double>(count / 2 + 1); }

GXHolidayChildCell::GXHolidayChildCell(const GXViewKit& kit, std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)), kit_(kit) {
    contentBg_ = std::make_shared<platform::ui::ImageView>();
    contentBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/holiday_childbg");
    // The claim button and the tile strip sit inside this image view, so it has to accept touches
    // for them to be reached.
    contentBg_->setUserInteractionEnabled(true);
    iconBg_ = std::make_shared<platform::ui::ImageView>();
    iconBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/bg_luckybag");
    titleBg_ = std::make_shared<platform::ui::ImageView>();
    titleBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/holiday_child_title");
    ruleBg_ = std::make_shared<platform::ui::ImageView>();
    ruleBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/holiday_rule_bg");
    titleLabel_ = std::make_shared<platform::ui::Label>();
    // Zero lifts the line limit, which a title with one character per line needs.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    titleLabel_->setTextColor(Color::hex(0x7F5F45));
    titleLabel_->setAccessibilityId("gx.holiday.card.title");
    ruleLabel_ = std::make_shared<platform::ui::Label>();
    ruleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    ruleLabel_->setTextColor(Color::hex(0x7F5F45));
    ruleLabel_->setAccessibilityId("gx.holiday.card.rule");
    getBtn_ = std::make_shared<platform::ui::Button>();
    getBtn_->setAccessibilityId("gx.holiday.card.claim");
    // The button lives and dies with this cell.
    getBtn_->addTarget(ControlEvent::TouchUpInside, [this](platform::ui::Control&) { getBtnClick(); });
    scrollView_ = std::make_shared<platform::ui::ScrollView>();
    scrollView_->setRunLoop(&kit_.loop);
    scrollView_->setAccessibilityId("gx.holiday.card.items");
    contentView().addSubview(contentBg_);
    contentBg_->addSubview(iconBg_);
    contentBg_->addSubview(titleBg_);
    contentBg_->addSubview(ruleBg_);
    contentBg_->addSubview(getBtn_);
    contentBg_->addSubview(scrollView_);
    titleBg_->addSubview(titleLabel_);
    ruleBg_->addSubview(ruleLabel_);
    // Comes last because it dereferences the views created above.
    setupChilds();
}

void GXHolidayChildCell::setupChilds() {
    const bool landscape = kit_.landscape();
    // One set of design numbers serves both layouts, scaled by L or P; only the claim button's y
    // differs, 200 against 195.
    const auto S = [&](double x) { return landscape ? kit_.L(x) : kit_.P(x); };
    contentBg_->setFrame({S(0), S(0), S(155), S(230)});
    iconBg_->setFrame({S(32), S(5), S(82), S(82)});
    titleBg_->setFrame({S(25), S(10), S(15), S(55)});
    titleLabel_->setFrame({S(0), S(0), S(15), S(55)});
    titleLabel_->setFont("YouSheBiaoTiHei", S(8));
    ruleBg_->setFrame({S(24), S(66), S(105), S(20)});
    ruleLabel_->setFrame({S(0), S(0), S(105), S(20)});
    ruleLabel_->setFont("YouSheBiaoTiHei", S(13));
    getBtn_->setFrame({S(42), S(landscape ? 200 : 195), S(70), S(25)});
    // Higher than a row of tiles: the top of the next row shows, and tells the player there is more.
    scrollView_->setFrame({S(0), S(90), S(155), S(100)});
}

void GXHolidayChildCell::binData(std::shared_ptr<const HGProp_List> tier) {
    tier_ = std::move(tier);
    // Laid out again at each binding, so a reused card follows the orientation the kit reports
    // now.
    setupChilds();
    // This is a copy of the list, so removing views in the loop does not disturb the iteration.
    const auto old = scrollView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // The former tier's tiles are already gone at this point, so a null tier leaves none of them
    // behind.
    if (!tier_) return;
    const bool landscape = kit_.landscape();
    const auto S = [&](double x) { return landscape ? kit_.L(x) : kit_.P(x); };
    titleLabel_->setText(setVerticalText(tier_->title));
    ruleLabel_->setText("累计充值" + tier_->total_money + "元");
    // The capped count also sets the content height, so the scroll range fits the tiles made: 60
    // items give 50 tiles and a height of 26 pitches.
    const size_t count = std::min(tier_->items.size(), kMaxHolidayTiles);
    // The tile handlers lock the card at each tap, so a tile that outlives its card does nothing.
    std::weak_ptr<platform::ui::View> weak = weak_from_this();
    for (size_t i = 0; i < count; ++i) {
        const Rect f = holidayTileFrame(i);
        auto tile = std::make_shared<GXJHPropsButton>(kit_);
        tile->setFrame({S(f.minX()), S(f.minY()), S(f.size.width), S(f.size.height)});
        tile->setUserInteractionEnabled(true);
        // The tile gets its own copy of the item, so a tip can go on using it after the card is
        // bound to another tier.
        tile->setModel(std::make_shared<const Items>(tier_->items[i]));
        tile->setAccessibilityId("gx.holiday.card.item." + std::to_string(i));
        tile->addTarget(ControlEvent::TouchUpInside, [weak](platform::ui::Control& control) {
            if (const auto self = weak.lock())
                static_cast<GXHolidayChildCell&>(*self).clickFixedBtn(static_cast<const GXJHPropsButton&>(control));
        });
        scrollView_->addSubview(tile);
    }
    scrollView_->setContentSize({S(155), S(holidayContentHeight(count))});
    applyClaimState(*getBtn_, kit_.images, tier_->is_open, tier_->is_get, landscape ? kit_.L(14) : kit_.P(13));
}

void GXHolidayChildCell::getBtnClick() {
    if (!eventHandler_) return;
    // The handler runs from a copy, because it may lead to a rebinding that replaces eventHandler_
    // during the call.
    const auto handler = eventHandler_;
    handler(GXSubviewEventHolidayClaim, "1");
}

void GXHolidayChildCell::clickFixedBtn(const GXJHPropsButton& tile) {
    // The host is looked up at each tap, so it reflects where the card sits now. Without a host,
    // or with a tile that has no item, no tip appears.
    platform::ui::View* host = tipHost_ ? tipHost_() : nullptr;
    if (!host || !tile.model()) return;
    if (kit_.landscape()) {
        showLandscapeTip(kit_, *host, tile, tile.model());
    } else {
        showPortraitTip(kit_, *host, tile, tile.model(), 40);
    }
}

void GXHolidayChildCell::describe(nlohmann::json& out) const {
    CollectionViewCell::describe(out);
    if (tier_) out["tier"] = tier_->ID;
}

}  // namespace gx
