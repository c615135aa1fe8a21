// The one table of what the screen check may find on the gallery pages: what a page's design asks
// for, and, kept apart below it, the faults found and not yet mended.
#include "tests/tools/gallery-check/screen_exceptions.h"

#include <array>

namespace gallery::testing {
namespace {

using platform::ui::testing::ScreenRule;

// Findings the page's design asks for, with the reason.
constexpr ScreenException kDesign[] = {
    {"basics", "", ScreenRule::MissingPicture, "ImageView [gallery/not-shipped]",
     "the page shows the placeholder that marks art not shipped"},
    {"community-comments-emoji", "", ScreenRule::NotVisible, "'hv.comments.",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"community-comments-emoji", "", ScreenRule::Unreachable, "'hv.comments.",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"community-comments-emoji", "", ScreenRule::Unreachable, "'hv.dropdown.title'",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"community-comments-emoji", "", ScreenRule::Unreachable, "'hv.strategies.",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"gx-prop-tiles", "", ScreenRule::TextCut, "Label 'gx.tile.num'",
     "a count too long for its badge is cut at the badge's edge: the badge grows with its count only up to a set width"},
    {"gx-voucher-exchange", "", ScreenRule::Unreachable, "Button 'gx.exchange.sure'",
     "the role list drops down right under the role button, over the sure button, until a role is picked or the dialog is tapped"},
    {"gx-porgifts-menu10", "", ScreenRule::Unreachable, "GXJHPropsButton 'gx.holiday.card.item.",
     "the tier grid is 305 units high for cards 230 high: the second row of cards shows its top, and its tiles once the grid is scrolled"},
    {"gx-porgifts-nopage", "", ScreenRule::Unreachable, "Button 'gx.porpage.daygift'",
     "a menu without a page shows the bare page cell, whose daily-gift button, without art, stands at the bottom right of a default-sized cell and so partly above it; only a page gives it art and a place"},
    // Views laid over texts on purpose, for as long as they show.
    {"community-comments-emoji", "", ScreenRule::Overlap, "'hv.comments.",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"bills-dropdown", "", ScreenRule::Overlap, "'hv.bills.row.",
     "the open filter list drops over the rows below it until an option is chosen or its title is tapped again",
     "'hv.dropdown.list'"},
    {"gx-gifts-menu3-tiers", "", ScreenRule::Overlap, "inside 'gx.gifts.menu.",
     "the privilege menu's tier list drops over the menu rows below it until a tier is chosen or the menu closes it",
     "'gx.gifts.tiers'"},
    {"gx-voucher-exchange", "", ScreenRule::Overlap, "Button 'gx.exchange.sure'",
     "the role list drops down right under the role button, over the sure button, until a role is picked or the dialog is tapped",
     "'gx.exchange.dropdown'"},
    {"gx-prop-tiles", "", ScreenRule::Overlap, "Label 'gx.tile.num'",
     "a taken tile wears the claimed mark over the whole of it, its count dimmed under the mark", "'gx.tile.mask'"},
    {"hv-coupon-chooser", "", ScreenRule::Overlap, "'hv.coupons.",
     "the coupon list runs on under the box button; its bottom inset lets the last row scroll clear of it"},
    {"user-centre-bind-phone", "", ScreenRule::Overlap, "'hv.bindPhone.",
     "the code request's toast lies over the form for the two seconds it shows", "CXRMessage 'hv.toast'"},
    {"user-centre-unbind-phone", "", ScreenRule::Overlap, "'hv.unbindPhone.",
     "the code request's toast lies over the form for the two seconds it shows", "CXRMessage 'hv.toast'"},
    {"user-centre-forget", "", ScreenRule::Overlap, "'hv.forget.",
     "the code request's toast lies over the form for the two seconds it shows", "CXRMessage 'hv.toast'"},
    {"gx-store-welfare-spin", "", ScreenRule::Overlap, "'gx.slot.name'",
     "the wheel's slots overlap at their sides: the lit slot's frame passes over its neighbours' names as the light turns and where it stops",
     "'gx.slot.select'"},
    {"gx-por-welfare-spin", "", ScreenRule::Overlap, "'gx.slot.name'",
     "the wheel's slots overlap at their sides: the lit slot's frame passes over its neighbours' names as the light turns and where it stops",
     "'gx.slot.select'"},
    {"feedback", "", ScreenRule::Overlap, "\"游戏画面 · 被遮罩模糊\"",
     "the page shows the game's coloured picture under its name and the dark blur laid over both"},
    {"feedback", "", ScreenRule::Overlap, "inside 'hud.box'",
     "the page shows the status HUD over the game picture, half on its blur"},
    {"feedback", "", ScreenRule::Overlap, "\"登录中的卡片\"", "the loading HUD stands on the card it blocks, over the card's name"},
};

// NOT exceptions: faults the check found that no one has mended yet. An entry goes once its fault
// is mended: the check then fails on it as no longer found. None is known now.
constexpr std::array<ScreenException, 0> kKnown{};

}  // namespace

// Compares the entry with a single finding and keeps no state, so the same entry can excuse
// several findings on a page. All five fields tested must agree; `reason` takes no part, so its
// wording can change freely. One rule is compared at a time, which is why the sure button of
// "gx-voucher-exchange" has one entry for Unreachable and another for Overlap.
bool excuses(const ScreenException& entry, std::string_view page, std::string_view screen,
             const platform::ui::testing::ScreenFinding& finding) {
    // Page, screen and rule must be equal, while view and detail need only occur somewhere in the
    // finding's text, case included. The screen needs its own empty test because it is compared
    // whole; an empty detail needs none, since searching for an empty string succeeds at position
    // 0. An empty view would match every view in the same way. A needle without its closing quote
    // works as an id prefix: "'hv.bills.row." matches a view text holding 'hv.bills.row.3', and
    // that overlap is excused only if the detail also holds 'hv.dropdown.list'. With both quotes,
    // as in "'gx.tile.num'", only that exact id matches.
    return entry.page == page && (entry.screen.empty() || entry.screen == screen) && entry.rule == finding.rule &&
           finding.view.find(entry.view) != std::string::npos && finding.detail.find(entry.detail) != std::string::npos;
}

// The span takes its length from the table, so a new row needs no count changed. It points at a
// constant with static lifetime whose texts are string literals, so callers may keep the span or
// its entries for the whole run. Every row here leaves the screen empty and so applies at all
// sizes.
std::span<const ScreenException> designExceptions() { return kDesign; }
// With no entries the span has size zero: a loop over it does nothing, and its first element must
// not be read. The array's length is written out in its type, so adding an entry means raising
// that number too. Too small a number does not compile; too large a one compiles and pads the
// table with blank entries, which match only an empty page name.
std::span<const ScreenException> knownFaults() { return kKnown; }

}  // namespace gallery::testing
