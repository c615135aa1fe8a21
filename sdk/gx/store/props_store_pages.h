// What the store's two props pages (resource cabinet, menu 11; sponsor VIP, menu 14) share: the
// action an entry offers, its countdown key and text, its reward lines, and their registration.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/ui/label.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace gx {

// What an entry's buttons offer, by its flags: claimed ("已领取", greyed), claim today's rewards
// ("一键领取"; activated or bought), or activate by paying ("%@元激活") beside the passive "免费激活".
enum class PropsEntryAction { Claimed, Claim, Activate };
PropsEntryAction propsEntryAction(const RPList& entry);

// Neither activated nor bought, with a free activation still ahead.
bool waitsForFreeActivation(const RPList& entry);
// The free activation's seconds, within the countdown service's sane range.
std::int64_t freeActivationSeconds(const RPList& entry);
// "<menu>-<ID><title>": the page's menu id starts every key, so the windows' sweeps find it.
std::string propsCountdownKey(std::string_view menuId, const RPList& entry);
// "%d天%d时%d分" of whole days, hours and minutes; seconds are dropped.
std::string freeActivationText(double seconds);
// "name * amount" per item, one a line, no line break after the last.
std::string propsRewardLines(std::span<const Items> items);

// A label in a font at a size, colour, alignment and line limit (0: any), with no frame yet.
std::shared_ptr<platform::ui::Label> propsLabel(const char* font, double size, platform::ui::Color color,
                                                platform::ui::TextAlignment alignment, int lines);

// Claims today's rewards of an activated or bought entry at `path`: on success "领取成功" in the
// HUD's error style, then `refresh` with the menu id; a failure shows nothing more.
void claimPropsEntry(GXJHPropsGiftsViewModel& viewModel, const GXPageServices& services, const SuperRoleModel& role,
                     const std::string& menuId, const RPList& entry, const std::string& path,
                     std::function<void(const std::string& menuId)> refresh);

// Menus 11 (resource cabinet) and 14 (sponsor VIP) of the landscape store.
void addPropsStorePages(GiftPageTable& pages);

}  // namespace gx
