// The day track rule and the day button.
#include "sdk/gx/vouchers/day_child_btn.h"

#include <nlohmann/json.hpp>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

namespace {

constexpr const char* kDaily = "每日礼包";
// The bar's width for one button; three steps make 264 of the 265-unit track.
constexpr double kStep = 88;

DayButtonLook active(const char* text) { return {DayLook::Active, text}; }
DayButtonLook waiting(const char* text) { return {DayLook::Waiting, text}; }
DayButtonLook claimed() { return {DayLook::Claimed, "已领取"}; }
DayButtonLook voucher(bool on) { return {on ? DayLook::VoucherActive : DayLook::VoucherWaiting, "128代金券"}; }

// The bar fields keep their defaults, so button 0 sets the bar back to 0. Without a claimable gift
// all four buttons wait.
DayTrack newCycle(bool claimable) {
    DayTrack track;
    for (auto& b : track.buttons) b = waiting(kDaily);
    if (claimable) track.buttons[0] = active(kDaily);
    return track;
}

}  // namespace

// The first three gifts have their own day names and a voucher in the last place; from the third
// gift on, the buttons run in cycles of four daily gifts. A d of 0 means that today's gift can
// still be taken.
std::optional<DayTrack> dayTrack(std::int64_t g, std::int64_t d) {
    DayTrack track;
    if (g <= 0) {
        track.buttons = {active("第一天"), waiting("第二天"), waiting("第三天"), voucher(false)};
        return track;
    }
    // Up to three gifts, only 0 and 1 are accepted for d. Beyond that, any value other than 0
    // counts as claimed.
    if (g <= 3 && d != 0 && d != 1) return std::nullopt;
    const bool open = d == 0;
    if (g == 1) {
        track.buttons = {claimed(), open ? active("第二天") : waiting("第二天"), waiting("第三天"), voucher(false)};
        track.bar = kStep;
        return track;
    }
    if (g == 2) {
        // The voucher lights up together with the third day's gift, while that gift is open.
        track.buttons = {claimed(), claimed(), open ? active("第三天") : waiting("第三天"), voucher(open)};
        track.barButton = 2;
        track.bar = 2 * kStep;
        return track;
    }
    if (g == 3) return newCycle(open);
    // The index of the last claimed button: g = 4 gives 0, g = 7 gives 3. With g = 5 and d = 0, k
    // is 1: buttons 0 and 1 are claimed, button 2 is active and sets the bar to 2 * 88 = 176, and
    // button 3 waits.
    const auto k = static_cast<std::size_t>(g % 4);
    // All four are claimed and a new gift is open, so the next cycle starts. Going on would make k
    // + 1 equal to 4, past the end of the array.
    if (open && k == 3) return newCycle(true);
    for (std::size_t i = 0; i < 4; ++i) track.buttons[i] = i <= k ? claimed() : waiting(kDaily);
    if (open) {
        track.buttons[k + 1] = active(kDaily);
        track.barButton = k + 1;
        track.bar = kStep * static_cast<double>(k + 1);
    } else {
        track.barButton = k;
        track.bar = k == 3 ? 0 : kStep * static_cast<double>(k + 1);
    }
    return track;
}

// Starts with the active gift art but no look, so describe() reports none until a track has been
// applied.
GXDayChildBtn::GXDayChildBtn(const GXViewKit& kit) : kit_(kit) {
    const auto S = [&](double x) { return kit_.S(x); };
    giftBg_ = makeView<platform::ui::ImageView>({S(11), S(0), S(35), S(39)});
    giftBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/voucher_gift_normal.png");
    giftBg_->setAccessibilityId("gx.daybtn.gift");
    statusBg_ = makeView<platform::ui::ImageView>({S(0), S(32), S(58), S(14)});
    statusBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/voucher_status_normal.png");
    statusBg_->setAccessibilityId("gx.daybtn.plate");
    statusLabel_ = makeView<platform::ui::Label>({S(0), S(2), S(58), S(12)});
    statusLabel_->setAlignment(platform::ui::TextAlignment::Center);
    statusLabel_->setFont("FZLanTingHeiS-H-GB", S(9));
    statusLabel_->setTextColor(Color::rgb(191, 94, 29));
    statusLabel_->setAccessibilityId("gx.daybtn.status");
    addSubview(giftBg_);
    addSubview(statusBg_);
    statusBg_->addSubview(statusLabel_);
}

void GXDayChildBtn::getNumsStauts(std::int64_t getNums, std::int64_t dayGiftGet, std::size_t index) {
    const auto S = [&](double x) { return kit_.S(x); };
    // The last button gets the voucher's wider box first; apply() puts the gift's box back when
    // the look is not a voucher.
    if (index == 3) giftBg_->setFrame({S(0), S(2), S(58), S(35)});
    const auto track = dayTrack(getNums, dayGiftGet);
    // Without a track the button keeps its last look. The index is checked here, before it reaches
    // the four-element array.
    if (!track || index > 3) return;
    apply(track->buttons[index], index);
    // Each button works out the whole track, but only the one named by barButton reports the
    // width, so refreshing all four sets the bar once.
    if (track->barButton == index && getProgressBlocks) {
        // The copy keeps the function alive if the call replaces or clears the member.
        const auto block = getProgressBlocks;
        block(track->bar);
    }
}

void GXDayChildBtn::apply(const DayButtonLook& look, std::size_t index) {
    const auto S = [&](double x) { return kit_.S(x); };
    const bool on = look.look == DayLook::Active || look.look == DayLook::VoucherActive;
    const bool isVoucher = look.look == DayLook::VoucherActive || look.look == DayLook::VoucherWaiting;
    look_ = look.look;
    // Only the two active looks take taps. Waiting and claimed gifts share the disabled art and
    // differ only in their text.
    setUserInteractionEnabled(on);
    std::string gift;
    if (isVoucher) gift = on ? "voucher_128_normal.png" : "voucher_128_disable.png";
    else gift = on ? "voucher_gift_normal.png" : "voucher_gift_disable.png";
    giftBg_->setImage(kit_.images, "GXFUNSDK.bundle/gifts/" + gift);
    statusBg_->setImage(kit_.images, on ? "GXFUNSDK.bundle/gifts/voucher_status_normal.png"
                                        : "GXFUNSDK.bundle/gifts/voucher_status_disable.png");
    statusLabel_->setTextColor(on ? Color::rgb(191, 94, 29) : Color::rgb(95, 47, 14));
    statusLabel_->setText(look.text);
    if (index == 3 && !isVoucher) giftBg_->setFrame({S(11), S(0), S(35), S(39)});
}

void GXDayChildBtn::describe(nlohmann::json& out) const {
    Button::describe(out);
    // Indexed by the enum's value, so the names must keep the order of DayLook, and a new look
    // needs its name here.
    static constexpr const char* kNames[] = {"active", "waiting", "claimed", "voucher active", "voucher waiting"};
    if (look_) out["look"] = kNames[static_cast<int>(*look_)];
}

}  // namespace gx
