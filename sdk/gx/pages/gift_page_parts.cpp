// Shared pieces of the gift pages.
#include "sdk/gx/pages/gift_page_parts.h"

#include "sdk/gx/views/common_gift_view.h"
#include "sdk/gx/views/float_tip_view.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

namespace gx {

using platform::ui::AttributedString;
using platform::ui::Color;
using platform::ui::TextAttributes;

// Holds the rules that gift pages and their cards reuse: reading integers from text, dressing
// claim buttons and amount texts, placing item tips and sending claims. Tips go through one helper
// that clears old ones, asks a layout-specific function for the position and starts a removal
// timer. The landscape and portrait versions differ only in that function. Claims take the page as
// a weak pointer and run its steps only if it can still be locked when the reply comes, so an
// answer for a closed page changes nothing.
std::int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    // The post-increment steps past the sign while the comparison still sees it, so "+5" and "-5"
    // both go on at the digit.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, because signed overflow is undefined. kMax ends in 7, so with
        // value at kMax / 10 a digit 7 still fits and an 8 saturates. The negative limit is -kMax,
        // one above the type's minimum.
        if (value > (kMax - digit) / 10) return negative ? -kMax : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void applyClaimState(platform::ui::Button& button, platform::ui::ImageLibrary& images, std::int64_t isOpen,
                     std::int64_t isGet, double fontSize) {
    // isGet matters only once isOpen is 1: (1, 0) is claimable, (1, 1) is claimed and (0, 1)
    // counts as not reached.
    const bool claimable = isOpen == 1 && isGet != 1;
    // Interaction, image and title are set on every call, so the button of a reused card keeps
    // nothing from its former state.
    button.setUserInteractionEnabled(claimable);
    button.setBackgroundImage(images, claimable ? "GXFUNSDK.bundle/gifts/time_btn_normal"
                                                : "GXFUNSDK.bundle/gifts/time_btn_disabled");
    const bool claimed = isOpen == 1 && isGet == 1;
    const char* title = claimed ? "已领取" : "领 取";
    button.setAttributedTitle(claimable ? outlinedTitle(title, fontSize) : plainTitle(title, fontSize, Color::hex(0x795E18)));
}

AttributedString amountText(std::string_view prefix, std::string_view value, std::string_view tail, double fontSize) {
    TextAttributes whole;
    whole.fontName = "FZCuYuan-M03S";
    whole.fontSize = fontSize;
    whole.color = Color::hex(0x55353D);
    std::string text(prefix);
    text.append(value).append(tail);
    AttributedString out(text, whole);
    // The range is measured on attributed strings, so it is in their own unit, which need not be
    // UTF-8 bytes as in std::string::size().
    const size_t start = AttributedString(prefix).length();
    const size_t length = AttributedString(value).length() + AttributedString(tail).length();
    TextAttributes red;
    red.color = Color::hex(0xF24242);
    out.addAttributes(red, {start, length});
    return out;
}

namespace {

// A new tip for the item in the host, old ones gone, removed again 3 s later; placed by `place`
// from the tile's rect in the host and the tip's size.
void showTip(const GXViewKit& kit, platform::ui::View& host, const platform::ui::View& tile,
             std::shared_ptr<const Items> item,
             const std::function<platform::ui::Point(const platform::ui::Rect&, const platform::ui::Size&)>& place) {
    // Matches are collected first and removed afterwards, since removing a view inside the first
    // loop could change the list being walked.
    std::vector<std::shared_ptr<platform::ui::View>> old;
    for (const auto& view : host.subviews())
        if (view->kind() == GXFloatTipView::kKind) old.push_back(view);
    for (const auto& view : old) view->removeFromSuperview();

    auto tip = std::make_shared<GXFloatTipView>(kit);
    tip->setModel(std::move(item));
    // Read after the model is set, so it includes whatever the item does to the tip's size.
    const platform::ui::Size size = tip->frame().size;
    const platform::ui::Point origin = place(tile.convertRect(tile.bounds(), &host), size);
    tip->setFrame({origin.x, origin.y, size.width, size.height});
    host.addSubview(tip);
    // Each timer knows its own tip only, so the timer of a replaced tip cannot take down a newer
    // one.
    std::weak_ptr<platform::ui::View> weak = tip;
    kit.loop.addTimer(std::chrono::duration_cast<platform::RunLoop::Duration>(
                          std::chrono::duration<double>(GXFloatTipView::kShowSeconds)),
                      [weak] {
                          if (const auto shown = weak.lock()) shown->removeFromSuperview();
                      });
}

}  // namespace

void showLandscapeTip(const GXViewKit& kit, platform::ui::View& host, const platform::ui::View& tile,
                      std::shared_ptr<const Items> item) {
    showTip(kit, host, tile, std::move(item), [&](const platform::ui::Rect& at, const platform::ui::Size& size) {
        double y = at.minY();
        // In design units, a tip 100 high beside a tile at y 300 would end at 400, so it is lifted
        // to 267.
        if (y + size.height > kit.L(367)) y = kit.L(367) - size.height;
        return platform::ui::Point{at.minX() + kit.L(55), y};
    });
}

void showPortraitTip(const GXViewKit& kit, platform::ui::View& host, const platform::ui::View& tile,
                     std::shared_ptr<const Items> item, double shift) {
    showTip(kit, host, tile, std::move(item), [&](const platform::ui::Rect& at, const platform::ui::Size& size) {
        double x = at.minX(), y = at.minY();
        // Both limits are applied before the shift. In design units, a tip 100 wide at x 330 is
        // pulled back to 275, and a shift of 40 then puts it at 235.
        if (y + size.height > kit.P(667)) y = kit.P(667) - size.height;
        if (x + size.width > kit.P(375)) x = kit.P(375) - size.width;
        return platform::ui::Point{x - kit.P(shift), y - kit.P(shift)};
    });
}

namespace {

// The nearest view above `view` of one of the kinds, or null.
platform::ui::View* enclosingViewOfKind(const platform::ui::View& view, std::initializer_list<std::string_view> kinds) {
    // The walk starts at the parent, and the nearest match wins whatever its place in the list of
    // kinds.
    for (platform::ui::View* up = view.superview(); up; up = up->superview())
        if (std::find(kinds.begin(), kinds.end(), up->kind()) != kinds.end()) return up;
    return nullptr;
}

}  // namespace

platform::ui::View* portraitMallWindowOf(const platform::ui::View& view) {
    // The portrait gifts window's kinds as a gifts and as a discount window.
    return enclosingViewOfKind(view, {"GXJHPorPropsGiftsView", "GXPorPropsDiscountView"});
}

platform::ui::View* portraitGiftsWindowOf(const platform::ui::View& view) {
    return enclosingViewOfKind(view, {"GXJHPorPropsGiftsView"});
}

platform::ui::View* portraitDiscountWindowOf(const platform::ui::View& view) {
    return enclosingViewOfKind(view, {"GXPorPropsDiscountView"});
}

void claimDailyGift(GXJHPropsGiftsViewModel& viewModel, const GXViewKit& kit, const std::string& menuId,
                    const SuperRoleModel& role, std::weak_ptr<platform::ui::View> page, PageStep taken,
                    PageStep refresh) {
    // The kit is copied into the callback, because the reply can come after the caller's reference
    // has ended.
    viewModel.dayGiftImageGet(
        menuId, role,
        [page = std::move(page), kit, taken = std::move(taken), refresh = std::move(refresh)](const std::vector<Items>& items) {
            const auto self = page.lock();
            if (!self) return;
            // self owns the page through all three steps, so refresh still has a live page even if
            // an earlier step takes it off the screen.
            taken(*self);
            auto pop = std::make_shared<GXCommonGiftView>(kit);
            pop->binData(items);
            pop->show();
            refresh(*self);
        },
        [](const std::string&) {});
}

void claimReward(GXJHPropsGiftsViewModel& viewModel, const ShowMessage& show, const std::string& menuId,
                 const std::string& goodId, const std::string& remark, const SuperRoleModel& role,
                 const std::string& path, std::weak_ptr<platform::ui::View> page, PageStep claimed) {
    viewModel.getprop(
        menuId, goodId, remark, role, path,
        [page = std::move(page), show, claimed = std::move(claimed)](const nlohmann::json&) {
            const auto self = page.lock();
            if (!self) return;
            // An empty function would throw when called, so it is tested first; claimed runs with
            // or without a message.
            if (show) show("领取成功");
            claimed(*self);
        },
        [](const std::string&) {});
}

}  // namespace gx
