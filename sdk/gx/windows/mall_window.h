// The contract every props-mall window keeps with the core (gifts, super-discount and store, each in
// both orientations): the role, the menu list, a close handler with or without a value, showing at
// a menu position, dismissal, and being found by kind among the host's views.
#pragma once

#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/core/role_models.h"

#include "platform/ui/view.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::ui {
class Application;
class Window;
}  // namespace platform::ui

namespace gx {

// Posted by the core after each paid order; open props-mall windows reload their page on it.
inline constexpr const char* kPaySuccessNotification = "GXPROPSPAYSUCCESSNotification";

enum class MallMenuType { Gifts = 1, Store = 2, Discount = 3 };

// The class names, landscape first: the gifts, store and discount windows of both orientations.
bool isMallWindowKind(std::string_view kind);
std::string_view mallWindowKind(MallMenuType type, bool landscape);

// One menu entry, shared between a window and its menu so that what the menu writes (the tapped
// row's rectangle, the expanded flag) is what the window reads.
using MenuItemRef = std::shared_ptr<GXJHMenuItem>;
std::vector<MenuItemRef> sharedMenuItems(const std::vector<GXJHMenuItem>& items);

class MallWindow : public platform::ui::View {
public:
    // 0: closed by the player or the core; 1: closed to go to the recharge page.
    using Close = std::function<void(int value)>;

    MallWindow(MallMenuType type, bool landscape) : type_(type), landscape_(landscape) {}
    std::string_view kind() const override { return mallWindowKind(type_, landscape_); }
    MallMenuType type() const { return type_; }
    bool landscape() const { return landscape_; }

    // Set before showing.
    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    // The gifts or discount menus (the store's hall list); never empty when shown.
    void setMenuList(const std::vector<GXJHMenuItem>& menus) { menus_ = sharedMenuItems(menus); }
    const std::vector<MenuItemRef>& menuList() const { return menus_; }
    // The row of the menu selected last (the position shown until the player picks another).
    std::size_t index() const { return index_; }
    // The gifts windows' handler takes the value; the others' is called without one.
    void setPropsCloseBlock(Close close) { close_ = std::move(close); }
    void setCloseBlock(std::function<void()> close);

    // Lays the cover and the window over the host and opens the menu at the position; a position
    // the list lacks opens the first menu. A window is shown once.
    virtual void showWithIndex(platform::ui::View& host, std::size_t index) = 0;
    void show(platform::ui::View& host) { showWithIndex(host, 0); }
    // As the close button: the handler with 0, every page countdown cancelled, then on the next
    // loop turn the cover and the window removed. A second close does nothing.
    virtual void dissmiss() = 0;

protected:
    // The handler once per window: later calls do nothing. True when this call was the first.
    bool callClose(int value);
    bool closed() const { return closed_; }
    void setIndex(std::size_t index) { index_ = index; }
    // The position to open: `index` when the list has it, else 0.
    std::size_t openingIndex(std::size_t index) const { return index < menus_.size() ? index : 0; }

private:
    MallMenuType type_;
    bool landscape_;
    SuperRoleModel userInfo_;
    std::vector<MenuItemRef> menus_;
    Close close_;
    bool closed_ = false;
    std::size_t index_ = 0;
};

// Makes the window of the type for the orientation, not yet configured or shown; null when this
// one cannot be made here.
using MallWindowMaker = std::function<std::shared_ptr<MallWindow>(MallMenuType type, bool landscape)>;

// Where a mall window goes: the view of the key window's root view controller, else that window;
// null without a key window.
platform::ui::View* mallHost(const platform::ui::Application& app);
// The mall windows among the subviews of the reference window and of its root view controller's
// view, in that order.
std::vector<std::shared_ptr<MallWindow>> openMallWindows(const platform::ui::Application& app,
                                                         const platform::ui::Window& reference);

}  // namespace gx
