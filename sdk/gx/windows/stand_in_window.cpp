// Stand-in props-mall windows.
#include "sdk/gx/windows/stand_in_window.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

#include <algorithm>
#include <string>

namespace gx {
namespace {

// The window and its cover, menu names and buttons all build their accessibility ids on this
// prefix, so the ids of a gifts window and a store window never mix. The return after the switch
// serves a value that matches none of the cases.
std::string idPrefix(MallMenuType type) {
    switch (type) {
    case MallMenuType::Gifts: return "gx.gifts";
    case MallMenuType::Store: return "gx.store";
    case MallMenuType::Discount: return "gx.discount";
    }
    return "gx.mall";
}

}  // namespace

StandInMallWindow::StandInMallWindow(MallMenuType type, bool landscape, platform::RunLoop& loop, Countdown& countdown)
    : MallWindow(type, landscape), loop_(loop), countdown_(countdown) {
    setAccessibilityId(idPrefix(type));
    setBackgroundColor(platform::ui::Color::hex(0x2b2118));
    setCornerRadius(8);
}

// The base writes its description first, so the three keys set here win should a name coincide.
// "menus" is the number of menus, not the list itself.
void StandInMallWindow::describe(nlohmann::json& out) const {
    View::describe(out);
    out["standIn"] = true;
    out["selected"] = index();
    out["menus"] = menuList().size();
}

void StandInMallWindow::showWithIndex(platform::ui::View& host, std::size_t position) {
    using platform::ui::Rect;
    const Rect area = host.bounds();
    // The cover goes into the host before the window does, so it lies beneath the window. It is a
    // sibling and not a subview, which is why close() has to remove it separately.
    cover_ = platform::ui::makeCover(area, platform::ui::Color::clear(), 0.5);
    cover_->setAccessibilityId(idPrefix(type()) + ".cover");
    host.addSubview(cover_);
    // Each side is 80% of the host up to a limit for the orientation. A landscape host of 800 by
    // 400 gives min(640, 560) = 560 by min(320, 320) = 320, centred at an offset of 120, 40.
    const double width = std::min(area.size.width * 0.8, landscape() ? 560.0 : 340.0);
    const double height = std::min(area.size.height * 0.8, landscape() ? 320.0 : 560.0);
    setFrame({area.origin.x + (area.size.width - width) / 2, area.origin.y + (area.size.height - height) / 2, width, height});
    host.addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // The index has to be set before the loop below, which compares each row with index() to
    // colour the open menu.
    setIndex(openingIndex(position));

    auto title = platform::ui::makeView<platform::ui::Label>({16, 8, width - 80, 28});
    title->setText("道具商城（待接入）");
    title->setTextColor(platform::ui::Color::white());
    addSubview(title);
    double y = 44;
    const auto& menus = menuList();
    // Names that would pass the bottom edge are left out, as nothing here scrolls. At a height of
    // 320 the tops run 44, 74 and so on to 284, which makes nine names; a tenth at 314 would end
    // at 342.
    for (std::size_t i = 0; i < menus.size() && y + 28 <= height; ++i, y += 30) {
        auto name = platform::ui::makeView<platform::ui::Label>({16, y, width / 3, 28});
        name->setText(menus[i]->menu_name);
        name->setAccessibilityId(idPrefix(type()) + ".menu." + menus[i]->menu_id);
        name->setTextColor(i == index() ? platform::ui::Color::hex(0xffd34d) : platform::ui::Color::white());
        addSubview(name);
    }
    auto closeButton = platform::ui::makeView<platform::ui::Button>({width - 44, 8, 36, 36});
    closeButton->setTitle("×");
    closeButton->setAccessibilityId(idPrefix(type()) + ".close");
    // The window owns its buttons and they own their actions, so a strong pointer in an action
    // would keep the window alive through itself.
    std::weak_ptr<View> weak = weak_from_this();
    closeButton->addTarget(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (const auto self = weak.lock()) static_cast<StandInMallWindow&>(*self).close(0);
    });
    addSubview(closeButton);
    if (type() != MallMenuType::Store) {
        auto recharge = platform::ui::makeView<platform::ui::Button>({width - 120, height - 44, 104, 32});
        recharge->setTitle("充值");
        recharge->setAccessibilityId(idPrefix(type()) + ".recharge");
        recharge->addTarget(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
            if (const auto self = weak.lock()) static_cast<StandInMallWindow&>(*self).close(1);
        });
        addSubview(recharge);
    }
}

// Nothing is torn down unless callClose accepts the value: 0 from the close button and dissmiss(),
// 1 from the recharge button.
void StandInMallWindow::close(int value) {
    if (!callClose(value)) return;
    countdown_.cancelWithPrefix("");
    std::weak_ptr<View> weak = weak_from_this();
    // The views are removed in a posted block, so a button is not taken out of the tree from
    // within its own action. The weak pointer covers a window released before the block runs.
    loop_.post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& window = static_cast<StandInMallWindow&>(*self);
        if (window.cover_) window.cover_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace gx
