// The one table of what the screen check may find on the gallery pages: what a page's design asks
// for, and, kept apart below it, the faults found and not yet mended.
#include "tests/tools/gallery-check/screen_exceptions.h"

namespace gallery::testing {
namespace {

using platform::ui::testing::ScreenRule;

// Findings the page's design asks for, with the reason.
constexpr ScreenException kDesign[] = {
    {"hv-float-button", "", ScreenRule::Unreachable, "CXRHelperBtn",
     "the floating button starts docked at the right edge with its right half beyond it, until it is dragged or tapped"},
    {"basics", "", ScreenRule::MissingPicture, "ImageView [gallery/not-shipped]",
     "the page shows the placeholder that marks art not shipped"},
    {"welfare", "", ScreenRule::TextCut, "HVShowLabel 'hv.welfare.fuli.text'",
     "a benefits text of four lines or more starts folded to three, until 展开全部 unfolds it"},
    {"welfare-gift-codes", "", ScreenRule::TextCut, "HVShowLabel 'hv.welfare.fuli.text'",
     "a benefits text of four lines or more starts folded to three, until 展开全部 unfolds it"},
    {"welfare-activities", "", ScreenRule::TextCut, "HVShowLabel 'hv.welfare.fuli.text'",
     "a benefits text of four lines or more starts folded to three, until 展开全部 unfolds it"},
    {"hv-coupon-chooser", "667x375", ScreenRule::TextCut, "Label 'hv.coupons.name'",
     "the coupon list runs on under the box button; its bottom inset lets the last row scroll clear of it"},
    {"hv-coupon-chooser", "812x375", ScreenRule::TextCut, "Label 'hv.coupons.name'",
     "the coupon list runs on under the box button; its bottom inset lets the last row scroll clear of it"},
    {"hv-real-name", "", ScreenRule::Unreachable, "'hv.login.",
     "the real-name form is laid on the login card and covers its controls until it is sent or closed"},
    {"hv-real-name", "", ScreenRule::NotVisible, "Button 'hv.login.phoneAgree'",
     "the real-name form is laid on the login card and covers its controls until it is sent or closed"},
    {"hv-sub-accounts", "", ScreenRule::Unreachable, "'hv.login.",
     "the sub-account chooser is laid on the login card and covers its controls: the login is done"},
    {"hv-sub-accounts", "", ScreenRule::NotVisible, "Button 'hv.login.",
     "the sub-account chooser is laid on the login card and covers its controls: the login is done"},    {"community-comments-emoji", "", ScreenRule::NotVisible, "'hv.comments.",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"community-comments-emoji", "", ScreenRule::NotVisible, "'hv.dropdown.arrow'",
     "while typing, the keyboard and the comment bar riding on it cover the page, and a tap outside the bar only ends the typing"},
    {"community-comments-emoji", "", ScreenRule::NotVisible, "'hv.strategies.strip.",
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
    {"gx-tip", "", ScreenRule::NotVisible, "Label 'gx.tile.num'",
     "the tooltip stands beside the tapped tile over its neighbours, their counts under it, for the three seconds it shows"},
    {"gx-porgifts-nopage", "", ScreenRule::Unreachable, "Button 'gx.porpage.daygift'",
     "a menu without a page shows the bare page cell, whose daily-gift button, without art, stands at the bottom right of a default-sized cell and so partly above it; only a page gives it art and a place"},
};

// NOT exceptions: faults the check found that no one has mended yet, each with the item of issue 57
// it belongs to (1 pictures, 2 invisible controls, 5 off screen or off row, 6 covered by bars).
// An entry goes once its fault is mended: the check then fails on it as no longer found.
// clang-format off
constexpr ScreenException kKnown[] = {
    {"gx-store-window", "375x667", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the landscape window on a portrait screen lays its wheel's slots out in portrait units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-store-window", "375x812", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the landscape window on a portrait screen lays its wheel's slots out in portrait units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-store-window", "375x667", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the landscape window on a portrait screen lays its wheel's slots out in portrait units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-store-window", "375x812", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the landscape window on a portrait screen lays its wheel's slots out in portrait units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-store-window", "667x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-store-window", "812x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-store-window", "667x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-store-window", "812x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-turntable", "667x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-turntable", "812x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-turntable", "667x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-turntable", "812x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-spin", "667x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-spin", "812x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-spin", "667x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-welfare-spin", "812x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-super-turntable", "667x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-super-turntable", "812x375", ScreenRule::NotVisible, "Label 'gx.slot.name'", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-super-turntable", "667x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
    {"gx-por-super-turntable", "812x375", ScreenRule::Unreachable, "Button 'gx.wheel.slot.", "item 5: the portrait window on a landscape screen lays its wheel's slots out in landscape units, near twice the ring: prize buttons off the ring and under the panel, names off the wheel"},
};
// clang-format on

}  // namespace

std::span<const ScreenException> designExceptions() { return kDesign; }
std::span<const ScreenException> knownFaults() { return kKnown; }

}  // namespace gallery::testing
