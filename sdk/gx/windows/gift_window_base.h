// What the gift windows of both orientations share: the menu loads with the countdowns of the page
// left behind cancelled, the page events (orders under the menu of the page that raised them,
// refresh, the recharge close), the reload on payment, and the close. Each window lays itself out,
// binds its own menu and content table and shows itself. Main thread.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/windows/mall_window.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// What the gift windows are built with; everything named outlives the windows.
struct GiftWindowServices {
    GXPageServices page;
    platform::NotificationCenter& notifications;
    // The core's order path: takes the order JSON text and opens the payment.
    std::function<void(const std::string& order)> order;
    // The page classes by menu class.
    GiftPageTable pages;
    // The portrait page classes by menu class.
    PortraitPageTable portraitPages{};
};

// A data value as order text: texts as they are, numbers in their JSON form; none when missing.
std::optional<std::string> textOf(const nlohmann::json& data, const std::string& key);

// The ten-key order JSON (pretty-printed): the role's fields from `role`, the rest from the
// arguments; a value that is missing is left out.
std::string orderJson(const SuperRoleModel& role, const std::string& orderId, const std::string& remark,
                      const std::optional<std::string>& goodId, const std::optional<std::string>& goodName,
                      const std::optional<std::string>& money);

class GiftWindowBase : public MallWindow {
public:
    GiftWindowBase(MallMenuType type, bool landscape, GiftWindowServices services);
    ~GiftWindowBase() override;
    void describe(nlohmann::json& out) const override;

    void dissmiss() override { closeClick(); }
    void closeClick();

    // The window side of the page events: the code, its data, and the menu of the page that sent it.
    virtual void handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu);
    // Observer of the payment notification: reloads the current menu, or the opening one.
    void refreshData();
    void loadDataSourcesWithItem(const MenuItemRef& item, int subViewIndex);

    const MenuItemRef& currentItem() const { return currentItem_; }
    const MenuItemRef& lastMenu() const { return lastMenu_; }
    int lastindex() const { return lastindex_; }
    const GXJHPropsGiftsViewModel& viewModel() const { return viewModel_; }

protected:
    // Binds the window's menu again at the row; it reports the row on the next turn.
    virtual void bindMenu(const std::vector<MenuItemRef>& items, int row) = 0;
    // Binds the loaded menus to the content table; sets `lastMenu_`.
    virtual void bindViewWithItem(const MenuItemRef& item, int subViewIndex) = 0;

    // The cover and then the window on the host, the window in front.
    void present(platform::ui::View& host, const std::string& idPrefix);
    // The payment notification's observer, from showing until the close.
    void observePayments();
    // The menu's selection report.
    void menuSelected(const MenuItemRef& item, int row);
    // The item of the opening position, for replies and events before any selection.
    MenuItemRef openingItem() const;
    // The close button's action, set once the window is shared.
    void wireClose(platform::ui::Button& button);
    std::weak_ptr<GiftWindowBase> weakSelf() { return std::static_pointer_cast<GiftWindowBase>(shared_from_this()); }
    bool shown() const { return coverView_ != nullptr; }
    // The store windows' events: 6 orders the entry (its record: "id", "title", "money") under the
    // menu of the page that sent it; 1 reloads as the gift windows do; every other code is ignored.
    void storeEvent(int type, const nlohmann::json& data, const std::string& pageMenu);

    GiftWindowServices services_;
    GXJHPropsGiftsViewModel viewModel_;
    MenuItemRef lastMenu_;
    MenuItemRef currentItem_;
    int lastindex_ = 0;
    std::size_t opening_ = 0;

private:
    // The store's activation: the infinite order for the entry, then the order JSON to the core.
    void activate(const std::string& menuId, const nlohmann::json& entry);
    // Posts the order request and, with its answer, the order step.
    void order(const std::string& menuId, const std::string& goodId, const std::string& remark,
               std::optional<std::string> goodName, std::optional<std::string> money);
    // Closes with the value: the handler, then on the next turn the observer, cover and window go.
    void close(int value, bool cancelCountdowns);

    std::shared_ptr<platform::ui::Button> coverView_;
    platform::NotificationCenter::Token payObserver_ = 0;
};

}  // namespace gx
