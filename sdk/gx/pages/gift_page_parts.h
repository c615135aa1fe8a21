// Pieces the gift pages and their child cells share: server numbers made safe, the claim button's
// three looks, the standard small button title, two-colour amount texts and the landscape item
// tooltip placed beside its tile inside a named host.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/attributed_text.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gx {

// The leading decimal integer of a text as a number reads it: optional spaces and sign, then
// digits; 0 when there are none. Saturates instead of overflowing.
std::int64_t leadingInteger(std::string_view text);

// Where status texts go (the HUD's error style).
using ShowMessage = std::function<void(std::string message)>;

// A claim button of the total-charge and holiday cards: tappable with "领 取" when open and not
// claimed, else untappable with "已领取" (claimed) or "领 取" (not reached).
void applyClaimState(platform::ui::Button& button, platform::ui::ImageLibrary& images, std::int64_t isOpen,
                     std::int64_t isGet, double fontSize);
// `format` with one "%@" filled with `value`: the whole in "FZCuYuan-M03S" of `fontSize` and #55353D,
// the value and the `tail` characters after it in #F24242. The prefix is five characters long.
platform::ui::AttributedString amountText(std::string_view prefix, std::string_view value, std::string_view tail,
                                          double fontSize);

// The landscape tooltip of a tile: old tips in `host` go, a new one shows `item` with its origin at
// the tile's origin in the host moved right by L(55), lifted so its bottom stays at L(367) at most,
// and removed 3 s later.
void showLandscapeTip(const GXViewKit& kit, platform::ui::View& host, const platform::ui::View& tile,
                      std::shared_ptr<const Items> item);

// The portrait tooltip: the tile's origin in the host, kept inside P(375) x P(667), then moved left
// and up by P(`shift`).
void showPortraitTip(const GXViewKit& kit, platform::ui::View& host, const platform::ui::View& tile,
                     std::shared_ptr<const Items> item, double shift);
// The portrait tooltip's host: the portrait gifts or discount window that holds the view, or null.
platform::ui::View* portraitMallWindowOf(const platform::ui::View& view);
// The portrait gifts window (not the discount window) that holds the view, or null: the only host
// of the welfare pages' tips.
platform::ui::View* portraitGiftsWindowOf(const platform::ui::View& view);
// The portrait discount window that holds the view, or null: the only host of a pack tile's tip.
platform::ui::View* portraitDiscountWindowOf(const platform::ui::View& view);

// What happens on a page after a claim; the page is alive when it runs.
using PageStep = std::function<void(platform::ui::View& page)>;
// The daily free gift of the menu: on success `taken`, the reward pop-up with the won items, then
// `refresh`. Failures show nothing more.
void claimDailyGift(GXJHPropsGiftsViewModel& viewModel, const GXViewKit& kit, const std::string& menuId,
                    const SuperRoleModel& role, std::weak_ptr<platform::ui::View> page, PageStep taken,
                    PageStep refresh);
// A signed claim to `path`; on "200" the HUD shows "领取成功", then `claimed`. Taps are not locked:
// every call is a request.
void claimReward(GXJHPropsGiftsViewModel& viewModel, const ShowMessage& show, const std::string& menuId,
                 const std::string& goodId, const std::string& remark, const SuperRoleModel& role,
                 const std::string& path, std::weak_ptr<platform::ui::View> page, PageStep claimed);

}  // namespace gx
