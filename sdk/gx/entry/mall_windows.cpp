// Stand-in props-mall windows.
#include "sdk/gx/entry/mall_windows.h"

#include "platform/ui/blur_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

#include <algorithm>
#include <string>

namespace gx {
namespace {

using platform::ui::Rect;

// Picks a window's class name from menu type and orientation, lays the window out over a host
// view, finds open windows by that name and takes them down again. The caller sets the menus and
// the close handler before showIn, because the menu labels are built there once. Both buttons end
// in close, which calls the handler at once and leaves the removal to a task on the run loop.
constexpr std::string_view kKinds[3][2] = {
    {"GXJHPorPropsGiftsView", "GXJHPropsGiftsView"},
    {"GXPorPropsMallView", "GXJHPropsMallView"},
    {"GXPorPropsDiscountView", "GXJHPropsDiscountView"},
};

std::string idPrefix(MallMenuType type) {
    switch (type) {
    case MallMenuType::Gifts: return "gx.gifts";
    case MallMenuType::Store: return "gx.store";
    case MallMenuType::Discount: return "gx.discount";
    }
    // Reached only by a value outside the three enumerators.
    return "gx.mall";
}

}  // namespace

std::string_view mallWindowKind(MallMenuType type, bool landscape) {
    // The enum starts at 1 and the rows follow its order, so Store (2) reads row 1. Column 0 is
    // portrait and column 1 landscape. Only the three named types have a row.
    return kKinds[static_cast<int>(type) - 1][landscape ? 1 : 0];
}

// The result is a borrowed pointer; the caller does not own the view.
platform::ui::View* mallHost(const platform::ui::Application& app) {
    platform::ui::Window* window = app.keyWindow();
    if (!window) return nullptr;
    if (const auto root = app.rootViewController(*window)) return root->view().get();
    return window;
}

std::vector<std::shared_ptr<MallWindow>> openMallWindows(const platform::ui::Application& app,
                                                         const platform::ui::Window& reference) {
    std::vector<std::shared_ptr<MallWindow>> open;
    const auto collect = [&open](const platform::ui::View& parent) {
        // Only direct children are looked at. The cast relies on the kind alone, so no other view
        // class may report one of the names in kKinds.
        for (const auto& view : parent.subviews())
            if (isMallWindowKind(view->kind())) open.push_back(std::static_pointer_cast<MallWindow>(view));
    };
    collect(reference);
    if (const auto root = app.rootViewController(reference)) collect(*root->view());
    return open;
}

bool isMallWindowKind(std::string_view kind) {
    for (const auto& pair : kKinds)
        for (std::string_view name : pair)
            if (name == kind) return true;
    return false;
}

MallWindow::MallWindow(MallMenuType type, bool landscape, platform::RunLoop& loop, Countdown& countdown)
    : type_(type), landscape_(landscape), loop_(loop), countdown_(countdown) {
    setAccessibilityId(idPrefix(type));
    setBackgroundColor(platform::ui::Color::hex(0x2b2118));
    setCornerRadius(8);
}

std::string_view MallWindow::kind() const { return mallWindowKind(type_, landscape_); }

void MallWindow::describe(nlohmann::json& out) const {
    View::describe(out);
    out["standIn"] = true;
    out["selected"] = selected_;
    out["menus"] = menus_.size();
}

void MallWindow::setMenuList(std::vector<GXJHMenuItem> menus) { menus_ = std::move(menus); }

void MallWindow::showIn(platform::ui::View& host, std::size_t index) {
    const Rect area = host.bounds();
    cover_ = platform::ui::makeCover(area, platform::ui::Color::clear(), 0.5);
    cover_->setAccessibilityId(idPrefix(type_) + ".cover");
    host.addSubview(cover_);
    // The window takes 80% of the host up to a fixed limit, then is centred. A landscape window in
    // an 800 by 400 host is 560 by 320 at (120, 40).
    const double width = std::min(area.size.width * 0.8, landscape_ ? 560.0 : 340.0);
    const double height = std::min(area.size.height * 0.8, landscape_ ? 320.0 : 560.0);
    setFrame({area.origin.x + (area.size.width - width) / 2, area.origin.y + (area.size.height - height) / 2, width, height});
    // Added after the cover, so the window lies above it. shared_from_this needs the window to be
    // owned by a shared_ptr already.
    host.addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // The empty case comes first because size() - 1 would wrap around at zero. With three menus,
    // index 7 selects 2.
    selected_ = menus_.empty() ? 0 : std::min(index, menus_.size() - 1);

    auto title = platform::ui::makeView<platform::ui::Label>({16, 8, width - 80, 28});
    title->setText("道具商城（待接入）");
    title->setTextColor(platform::ui::Color::white());
    addSubview(title);
    double y = 44;
    // Rows that would cross the bottom edge are left out: at height 320 the ninth row ends at 312
    // and a tenth would end at 342, so nine names fit.
    for (std::size_t i = 0; i < menus_.size() && y + 28 <= height; ++i, y += 30) {
        auto name = platform::ui::makeView<platform::ui::Label>({16, y, width / 3, 28});
        name->setText(menus_[i].menu_name);
        name->setAccessibilityId(idPrefix(type_) + ".menu." + menus_[i].menu_id);
        name->setTextColor(i == selected_ ? platform::ui::Color::hex(0xffd34d) : platform::ui::Color::white());
        addSubview(name);
    }
    auto closeButton = platform::ui::makeView<platform::ui::Button>({width - 44, 8, 36, 36});
    closeButton->setTitle("×");
    closeButton->setAccessibilityId(idPrefix(type_) + ".close");
    // The window owns its buttons, so a strong reference in their actions would form a cycle and
    // keep the window alive.
    std::weak_ptr<View> weak = weak_from_this();
    closeButton->addTarget(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (const auto self = weak.lock()) static_cast<MallWindow&>(*self).close(0);
    });
    addSubview(closeButton);
    // The recharge button appears on gifts windows in both orientations and on the portrait
    // discount window.
    if (type_ != MallMenuType::Store && !(type_ == MallMenuType::Discount && landscape_)) {
        auto recharge = platform::ui::makeView<platform::ui::Button>({width - 120, height - 44, 104, 32});
        recharge->setTitle("充值");
        recharge->setAccessibilityId(idPrefix(type_) + ".recharge");
        recharge->addTarget(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
            if (const auto self = weak.lock()) static_cast<MallWindow&>(*self).close(1);
        });
        addSubview(recharge);
    }
}

void MallWindow::close(int reason) {
    // Makes a second tap, or a dissmiss called from within the handler, do nothing, so the handler
    // runs at most once.
    if (closing_) return;
    closing_ = true;
    if (close_) close_(reason);
    countdown_.cancelWithPrefix("");
    std::weak_ptr<View> weak = weak_from_this();
    // Removal is posted because close may be running inside the window's own button action, where
    // dropping the last owner would destroy the button in mid-call. The locked pointer keeps the
    // window alive until both views are detached.
    loop_.post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& window = static_cast<MallWindow&>(*self);
        if (window.cover_) window.cover_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace gx
