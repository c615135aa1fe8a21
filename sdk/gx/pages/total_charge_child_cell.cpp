// The cumulative-charge tier row and activity tab.
#include "sdk/gx/pages/total_charge_child_cell.h"

#include <nlohmann/json.hpp>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::Rect;

// A negative remainder counts as zero, and the fraction of a second is dropped. Seconds appear
// when days, hours and minutes are all zero: 90061 gives "活动结束：1天1时1分" without its last second,
// 3605 gives "活动结束：1时", and 45 gives "活动结束：45秒". At zero the prefix stands alone.
// GXTotalChargeCell::startCountdown cuts that prefix off by its length, so the wording must change
// in both places together.
std::string totalChargeCountdownText(double remaining) {
    const long long r = remaining > 0 ? static_cast<long long>(remaining) : 0;
    const long long days = r / 86400, hours = (r / 3600) % 24, minutes = (r / 60) % 60, seconds = r % 60;
    std::string text = "活动结束：";
    if (days || hours || minutes) {
        if (days) text += std::to_string(days) + "天";
        if (hours) text += std::to_string(hours) + "时";
        if (minutes) text += std::to_string(minutes) + "分";
    } else if (seconds) {
        text += std::to_string(seconds) + "秒";
    }
    return text;
}

// The selected look hangs on the control state alone, so the page switches tabs by calling
// setSelected and never touches the art or the colours.
GXTCMenuBtn::GXTCMenuBtn(const GXViewKit& kit) {
    setBackgroundImage(kit.images, "GXFUNSDK.bundle/gifts/btn_tc_unselected");
    setBackgroundImage(kit.images, "GXFUNSDK.bundle/gifts/btn_tc_selected", platform::ui::kControlSelected);
    setTitleColor(Color::hex(0x675130));
    setTitleColor(Color::hex(0x55353D), platform::ui::kControlSelected);
    setFont("YouSheBiaoTiHei", kit.L(12));
}

// A null model clears the title, and describe then leaves out the activity.
void GXTCMenuBtn::setModel(std::shared_ptr<const TCList> model) {
    model_ = std::move(model);
    setTitle(model_ ? model_->title : std::string());
}

void GXTCMenuBtn::describe(nlohmann::json& out) const {
    Button::describe(out);
    if (model_) out["activity"] = model_->ID;
}

// Builds the fixed views once; what depends on the tier waits for binData. The tile callbacks need
// weak_from_this, which has no owner to refer to while the constructor runs.
GXTCChildCell::GXTCChildCell(const GXViewKit& kit, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), kit_(kit) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    contentBg_ = std::make_shared<platform::ui::ImageView>();
    contentBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/bg_totalcharge");
    contentBg_->setUserInteractionEnabled(true);
    titleLabel_ = std::make_shared<platform::ui::Label>();
    titleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    titleLabel_->setTextColor(Color::hex(0x675130));
    titleLabel_->setAccessibilityId("gx.totalCharge.tier.title");
    scrollView_ = std::make_shared<platform::ui::ScrollView>();
    scrollView_->setRunLoop(&kit_.loop);
    scrollView_->setAccessibilityId("gx.totalCharge.tier.items");
    getBtn_ = std::make_shared<platform::ui::Button>();
    getBtn_->setAccessibilityId("gx.totalCharge.tier.claim");
    // The button lives and dies with this cell.
    getBtn_->addTarget(ControlEvent::TouchUpInside, [this](platform::ui::Control&) { getBtnClick(); });
    contentView().addSubview(contentBg_);
    contentBg_->addSubview(titleLabel_);
    contentBg_->addSubview(scrollView_);
    contentBg_->addSubview(getBtn_);
    layoutForOrientation();
}

// Runs at construction and again at each binding, because a reused row may have been laid out for
// the other orientation. The prop strip must end before the claim button: in landscape 24 + 349 =
// 373, where the button starts, and in portrait 5 + 215 = 220, with the button at 225.
void GXTCChildCell::layoutForOrientation() {
    if (kit_.landscape()) {
        const auto L = [&](double x) { return kit_.L(x); };
        contentBg_->setFrame({L(0), L(0), L(458), L(94)});
        titleLabel_->setFrame({L(0), L(8), L(438), L(18)});
        titleLabel_->setFont("YouSheBiaoTiHei", L(10));
        scrollView_->setFrame({L(24), L(30), L(349), L(64)});
        scrollView_->setContentSize({349, 64});
        getBtn_->setFrame({L(373), L(35), L(75), L(26)});
        getBtn_->setFont("YouSheBiaoTiHei", L(14));
    } else {
        const auto P = [&](double x) { return kit_.P(x); };
        contentBg_->setFrame({P(0), P(0), P(275), P(94)});
        titleLabel_->setFrame({P(0), P(8), P(265), P(18)});
        titleLabel_->setFont("YouSheBiaoTiHei", P(10));
        scrollView_->setFrame({P(5), P(30), P(215), P(64)});
        scrollView_->setContentSize({215, 64});
        getBtn_->setFrame({P(225), P(35), P(45), P(26)});
        getBtn_->setFont("YouSheBiaoTiHei", kit_.L(14));
    }
}

// Rebuilds the tiles from scratch, so a reused row keeps none from its former tier. After a null
// tier the strip has no tiles and getBtnClick does nothing.
void GXTCChildCell::binData(std::shared_ptr<const TCSBList> tier) {
    tier_ = std::move(tier);
    layoutForOrientation();
    // Iterates over a copy of the list, since removing a view changes the strip's own list.
    const auto old = scrollView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    if (!tier_) return;
    const bool landscape = kit_.landscape();
    // sendertitle is the activity's title, which the landscape page writes into its copy of the
    // tier before binding. Landscape adds the tier's title, portrait the amount: a total_money of
    // 100 ends in "100元".
    titleLabel_->setText(landscape ? tier_->sendertitle + " " + tier_->title
                                   : tier_->sendertitle + " " + tier_->total_money + "元");
    std::weak_ptr<platform::ui::View> weak = weak_from_this();
    const auto S = [&](double x) { return kit_.S(x); };
    for (size_t i = 0; i < tier_->items.size(); ++i) {
        auto tile = std::make_shared<GXJHPropsButton>(kit_);
        // A step of 56 and a width of 50 leave a gap of 6: tile 2 starts at 112 before scaling.
        // The content width below uses the same step, so change both together.
        tile->setFrame({S(56.0 * static_cast<double>(i)), 0, S(50), S(65)});
        tile->setUserInteractionEnabled(true);
        // Each tile gets its own copy of the item and doesn't depend on the tier staying alive.
        tile->setModel(std::make_shared<const Items>(tier_->items[i]));
        tile->setAccessibilityId("gx.totalCharge.tier.item." + std::to_string(i));
        tile->addTarget(ControlEvent::TouchUpInside, [weak](platform::ui::Control& control) {
            if (const auto self = weak.lock())
                static_cast<GXTCChildCell&>(*self).clickFixedBtn(static_cast<const GXJHPropsButton&>(control));
        });
        scrollView_->addSubview(tile);
    }
    // The tiles are placed in scaled units, so the strip's content must be measured in them too.
    scrollView_->setContentSize({S(56.0 * static_cast<double>(tier_->items.size())), S(64)});
    applyClaimState(*getBtn_, kit_.images, tier_->is_open, tier_->is_get, landscape ? kit_.L(14) : kit_.P(13));
}

void GXTCChildCell::getBtnClick() {
    if (!eventHandler_ || !tier_) return;
    // Calls a copy, because the handler may lead to a new binding that replaces eventHandler_
    // while it is still running.
    const auto handler = eventHandler_;
    handler(GXSubviewEventTierClaim, {{"good_id", tier_->full_id}});
}

void GXTCChildCell::clickFixedBtn(const GXJHPropsButton& tile) {
    // The host is looked up at the tap, as the cell may sit under another parent by then than when
    // it was bound. Without a host or a model, no tip appears.
    platform::ui::View* host = tipHost_ ? tipHost_() : nullptr;
    if (!host || !tile.model()) return;
    if (kit_.landscape()) {
        showLandscapeTip(kit_, *host, tile, tile.model());
    } else {
        showPortraitTip(kit_, *host, tile, tile.model(), 55);
    }
}

void GXTCChildCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    if (tier_) out["full_id"] = tier_->full_id;
}

}  // namespace gx
