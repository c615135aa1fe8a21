// The limited-time pack row and its pack's choices.
#include "sdk/gx/pages/limit_time_child_cell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace gx {

using platform::ui::Color;
using platform::ui::ControlEvent;
using platform::ui::Rect;

// Keeps a limited-time pack together with the player's picks and draws it as a row whose slots can
// be filled before buying. TimeLimitPack moves shared item records between pool, the ones still
// free, and slots, the ones picked, keyed by tile tag. The cell shares the pack by pointer and
// rebuilds its tiles on each bind; a tap on a slot opens the picker on the pool, and the answer
// goes to choose and then to a redraw. The order data must be taken before the picks are cleared,
// because the remarks are built from them.
TimeLimitPack::TimeLimitPack(TLList record) : list(std::move(record)) {
    for (const Fixed_Gift& item : list.fixed_gift) fixed.push_back(std::make_shared<Fixed_Gift>(item));
    for (const Optional_Gift& item : list.optional_gift) optional.push_back(std::make_shared<Optional_Gift>(item));
    // Copies the pointers, not the records: choose finds a pick by identity, and a state change
    // shows through both lists.
    pool = optional;
}

// Clamping happens in 64 bits before the cast, so a negative count becomes 0 and a huge one
// kMaxChoiceSlots.
int TimeLimitPack::choiceCount() const {
    return static_cast<int>(std::clamp<std::int64_t>(list.optional_num, 0, kMaxChoiceSlots));
}

// With 2 fixed items, a choice count of 3 gives 5 tiles; without choosing, 4 optional items give
// 6.
int TimeLimitPack::tileCount() const {
    return static_cast<int>(fixed.size()) + (choosing() ? choiceCount() : static_cast<int>(optional.size()));
}

// If a slot holds A and B is picked, B leaves the pool, A goes to its end and the slot then holds
// B. A null pick changes nothing.
void TimeLimitPack::choose(int tag, const std::shared_ptr<Optional_Gift>& picked) {
    if (!picked) return;
    const auto inPool = std::find(pool.begin(), pool.end(), picked);
    if (inPool != pool.end()) pool.erase(inPool);
    const auto held = slots.find(tag);
    // Picking again what the slot already holds must not return it to the pool, or it would be
    // held and on offer at once.
    if (held != slots.end() && held->second != picked) pool.push_back(held->second);
    picked->state = 2;
    slots[tag] = picked;
}

// A pack without choices is complete from the start; otherwise every slot needs a pick.
bool TimeLimitPack::complete() const { return !choosing() || static_cast<int>(slots.size()) >= choiceCount(); }

// With good_id "g1" and picks whose mid values are "5" and then "8" this gives "g1|5|8"; without
// picks, just "g1".
std::string TimeLimitPack::remarks() const {
    std::string out = list.good_id;
    for (const auto& [tag, item] : slots) out += "|" + item->mid;
    return out;
}

// optional is left untouched by choose, so copying it again restores the full pool in its first
// order.
void TimeLimitPack::resetChoices() {
    slots.clear();
    pool = optional;
}

// Optional tiles shift right to leave room for the plus sign. With 2 fixed tiles in landscape, the
// second ends at 106 and the third starts at 56 * 2 + 55 = 167; in portrait these are 85 and 110.
// Without fixed tiles there is no shift.
Rect limitTimeTileFrame(const GXViewKit& kit, bool landscape, int index, int fixedCount) {
    const double i = index;
    if (landscape) {
        const double x = index < fixedCount || fixedCount == 0 ? 56 * i : 56 * i + 55;
        return {kit.L(x), 0, kit.L(50), kit.L(65)};
    }
    const double x = index < fixedCount || fixedCount == 0 ? 45 * i : 45 * i + 20;
    return {kit.P(x), kit.P(5), kit.P(40), kit.P(65)};
}

// Hours are dropped: 3725 seconds is 62 minutes and 5 seconds, and shows as 2 minutes 5 seconds.
std::string limitTimeCountdownText(double remaining) {
    const long long whole = static_cast<long long>(remaining);
    char text[64];
    std::snprintf(text, sizeof text, "倒计时：%lld分钟%lld秒", (whole / 60) % 60, whole % 60);
    return text;
}

// A value of 1 or less gives no delay at all; the test is made before the clamp.
std::optional<double> limitTimeRefreshSeconds(std::string_view refreshTime) {
    const std::int64_t seconds = leadingInteger(refreshTime);
    if (seconds <= 1) return std::nullopt;
    return static_cast<double>(clampServerSeconds(seconds));
}

// The values are copied into the JSON, so they stay intact when the pack's choices are reset
// afterwards.
nlohmann::json limitTimeBuyData(const TimeLimitPack& pack) {
    return {{"good_id", pack.list.good_id},
            {"remarks", pack.remarks()},
            {"money", pack.list.gift_money},
            {"title", pack.list.gift_name}};
}

// Creates the views that last as long as the cell; the tiles are left to binData. Frames and fonts
// come from layoutForOrientation, which runs at the end because it needs all these views.
GXTimeLimitChildCell::GXTimeLimitChildCell(const GXViewKit& kit, ShowMessage showMessage, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), kit_(kit), showMessage_(std::move(showMessage)) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    bgPorView_ = std::make_shared<platform::ui::ImageView>();
    bgPorView_->setImage(kit_.images, "GXFUNSDK.bundle/portrait/bg_portime");
    bgPorView_->setUserInteractionEnabled(true);
    bgPorView_->setAccessibilityId("gx.limitTime.pack.backdrop");
    titleBgImage_ = std::make_shared<platform::ui::ImageView>();
    titleBgImage_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/time_titlebg");
    giftNameLabel_ = std::make_shared<platform::ui::Label>();
    giftNameLabel_->setTextColor(Color::rgb(85, 53, 61));
    giftNameLabel_->setAccessibilityId("gx.limitTime.pack.name");
    buyBtn_ = std::make_shared<platform::ui::Button>();
    buyBtn_->setTitleColor(Color::white());
    buyBtn_->setAccessibilityId("gx.limitTime.pack.buy");
    // The button lives and dies with this cell.
    buyBtn_->addTarget(ControlEvent::TouchUpInside, [this](platform::ui::Control&) { buyBtnClick(); });
    fixView_ = std::make_shared<platform::ui::View>();
    fixView_->setAccessibilityId("gx.limitTime.pack.tiles");
    contentView().addSubview(bgPorView_);
    contentView().addSubview(titleBgImage_);
    titleBgImage_->addSubview(giftNameLabel_);
    contentView().addSubview(buyBtn_);
    contentView().addSubview(fixView_);
    layoutForOrientation();
}

// Runs again on each bind, so a cell made in one orientation takes the other's scale and frames
// when the kit's orientation has changed.
void GXTimeLimitChildCell::layoutForOrientation() {
    const bool landscape = kit_.landscape();
    const auto S = [&](double x) { return landscape ? kit_.L(x) : kit_.P(x); };
    bgPorView_->setHidden(landscape);
    bgPorView_->setFrame({S(0), S(20), S(325), S(78)});
    titleBgImage_->setFrame({S(0), S(0), S(169), S(20)});
    giftNameLabel_->setFrame({S(10), S(0), S(200), S(20)});
    giftNameLabel_->setFont("FZZhengHeiS-B-GB", S(12));
    buyBtn_->setFont("YouSheBiaoTiHei", S(14));
    buyBtn_->setFrame(landscape ? Rect{S(378), S(36), S(78), S(30)} : Rect{S(262), S(36), S(58), S(26)});
    fixView_->setFrame(landscape ? Rect{S(0), S(28), S(378), S(65)} : Rect{S(5), S(28), S(252), S(65)});
}

void GXTimeLimitChildCell::binData(std::shared_ptr<TimeLimitPack> pack) {
    pack_ = std::move(pack);
    layoutForOrientation();
    // Iterates over a copy, because removing a view changes the list it is in.
    const auto old = fixView_->subviews();
    for (const auto& view : old) view->removeFromSuperview();
    if (!pack_) return;
    const TLList& list = pack_->list;
    const bool landscape = kit_.landscape();
    const auto S = [&](double x) { return landscape ? kit_.L(x) : kit_.P(x); };
    giftNameLabel_->setText(list.gift_name);

    const bool bought = list.is_buy == 1;
    buyBtn_->setBackgroundImage(kit_.images, bought ? "GXFUNSDK.bundle/gifts/time_btn_disabled"
                                                    : "GXFUNSDK.bundle/gifts/time_btn_normal");
    buyBtn_->setUserInteractionEnabled(!bought);
    buyBtn_->setAttributedTitle(bought ? plainTitle("已购买", S(14), Color::rgb(101, 80, 46)) : outlinedTitle("购 买", S(14)));

    const int fixedCount = static_cast<int>(pack_->fixed.size());
    const int count = pack_->tileCount();
    std::weak_ptr<platform::ui::View> weak = weak_from_this();
    for (int i = 0; i < count; ++i) {
        auto tile = std::make_shared<GXJHFixButton>(kit_);
        tile->setUserInteractionEnabled(true);
        // Only GXJHFixButton tiles get this handler, which makes the cast of the control valid.
        tile->addTarget(ControlEvent::TouchUpInside, [weak](platform::ui::Control& control) {
            if (const auto self = weak.lock())
                static_cast<GXTimeLimitChildCell&>(*self).clickFixedBtn(static_cast<const GXJHFixButton&>(control));
        });
        tile->setFrame(limitTimeTileFrame(kit_, landscape, i, fixedCount));
        fixView_->addSubview(tile);
        if (i < fixedCount) {
            const auto& item = pack_->fixed[static_cast<size_t>(i)];
            // State 1 makes clickFixedBtn answer a tap with the item's tip.
            item->state = 1;
            tile->setModel(item);
            tile->setAccessibilityId("gx.limitTime.pack.fixed." + std::to_string(i));
            // Only the last fixed tile gets the plus, set in the gap limitTimeTileFrame leaves. In
            // landscape, with 2 fixed tiles, it spans 127 to 141 between 106 and 167.
            if (i == fixedCount - 1) {
                auto plus = std::make_shared<platform::ui::ImageView>();
                plus->setImage(kit_.images, "GXFUNSDK.bundle/gifts/time_addimg");
                const Rect f = tile->frame();
                plus->setFrame(landscape ? Rect{f.maxX() + S(21), f.minY() + S(16), S(14), S(14)}
                                         : Rect{f.maxX() + S(5), f.minY() + S(12), S(14), S(14)});
                plus->setAccessibilityId("gx.limitTime.pack.plus");
                fixView_->addSubview(plus);
            }
        } else if (pack_->choosing()) {
            // The first slot gets kFirstChoiceTag itself. The tag is also the key in slots, which
            // is how picks survive a rebuild of the tiles.
            const int tag = kFirstChoiceTag + (i - fixedCount);
            tile->setTag(tag);
            tile->setAccessibilityId("gx.limitTime.pack.slot." + std::to_string(tag));
            const auto chosen = pack_->slots.find(tag);
            if (chosen != pack_->slots.end()) {
                tile->setModel(chosen->second);
            } else {
                // A blank record in state 3 gets past the checks for 1 and 4 in clickFixedBtn, so
                // a tap opens the picker. A filled slot, in state 2, does too, so a pick can be
                // changed.
                auto empty = std::make_shared<Fixed_Gift>();
                empty->state = 3;
                tile->setModel(empty);
            }
        } else {
            // The index stays in range because tileCount counts all optional items when the pack
            // has no choices.
            const auto& item = pack_->optional[static_cast<size_t>(i - fixedCount)];
            item->state = 1;
            tile->setModel(item);
            tile->setAccessibilityId("gx.limitTime.pack.optional." + std::to_string(i - fixedCount));
        }
    }
}

void GXTimeLimitChildCell::clickFixedBtn(const GXJHFixButton& tile) {
    if (!pack_) return;
    if (pack_->choosing() && pack_->pool.empty()) {
        if (showMessage_) showMessage_("暂无多余的自选道具可选");
        return;
    }
    const auto& model = tile.model();
    if (!model || model->state == 4) return;
    if (model->state == 1) {
        showTip(tile);
        return;
    }
    // Only the slots of a choice pack take a choice.
    if (!pack_->choosing() || tile.tag() < kFirstChoiceTag) return;
    // The picker is made on first need and reused, so its items and its block are set anew before
    // each show.
    if (!propsView_) propsView_ = std::make_shared<GXJHOptionalGiftView>(kit_);
    propsView_->setGiftArray(pack_->pool);
    std::weak_ptr<platform::ui::View> weak = weak_from_this();
    // The cell may be bound to another pack while the picker is open; the pick must go to the pack
    // it was opened for.
    std::weak_ptr<TimeLimitPack> weakPack = pack_;
    const int tag = tile.tag();
    propsView_->setChooseBlock([weak, weakPack, tag](const GXJHOptionalGiftView::Record& picked) {
        const auto self = weak.lock();
        const auto pack = weakPack.lock();
        if (!self || !pack) return;
        pack->choose(tag, picked);
        auto& cell = static_cast<GXTimeLimitChildCell&>(*self);
        // With a selectBlock_ the redraw is left to its owner. Otherwise the cell redraws itself,
        // and only if it still shows that pack.
        if (cell.selectBlock_) {
            cell.selectBlock_();
        } else if (cell.pack_ == pack) {
            cell.binData(pack);
        }
    });
    propsView_->show();
}

// Without a host view no tip is shown.
void GXTimeLimitChildCell::showTip(const GXJHFixButton& tile) {
    platform::ui::View* host = tipHost_ ? tipHost_() : nullptr;
    if (!host) return;
    if (kit_.landscape()) {
        showLandscapeTip(kit_, *host, tile, tile.model());
    } else {
        showPortraitTip(kit_, *host, tile, tile.model(), 20);
    }
}

void GXTimeLimitChildCell::buyBtnClick() {
    if (!pack_) return;
    if (!pack_->complete()) {
        if (showMessage_) showMessage_("请先选择自选道具");
        return;
    }
    const nlohmann::json data = limitTimeBuyData(*pack_);
    // Returns before the reset, so without a handler the picks are kept.
    if (!eventHandler_) return;
    // The choices went with this order; a second buy asks for them again.
    pack_->resetChoices();
    binData(pack_);
    // The call comes last and through a local copy, so the callable stays alive even if the
    // handler replaces eventHandler_ or releases this cell.
    const auto handler = eventHandler_;
    handler(GXSubviewEventBuy, data);
}

void GXTimeLimitChildCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    if (pack_) out["good_id"] = pack_->list.good_id;
}

}  // namespace gx
