// The landscape gifts window and its super-discount twin: a letterboxed 667:375 window over a dark
// cover with the gift menu on the left, the tier list under an expanded privilege row, and one
// page of the selected menu on the right. It loads each menu through its own view model, cancels
// the countdowns of the page it leaves, turns purchases into orders for the core's order path and
// reloads after claims and payments. Main thread.
#pragma once

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/windows/gifts_menu.h"
#include "sdk/gx/windows/mall_window.h"
#include "sdk/gx/windows/menu_sub_view.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace gx {

// What the gift windows are built with; everything named outlives the windows.
struct GiftWindowServices {
    GXPageServices page;
    platform::NotificationCenter& notifications;
    // The core's order path: takes the order JSON text and opens the payment.
    std::function<void(const std::string& order)> order;
    // The page classes by menu class.
    GiftPageTable pages;
};

// The ten-key order JSON (pretty-printed): the role's fields from `role`, the rest from the
// arguments; a value that is missing is left out.
std::string orderJson(const SuperRoleModel& role, const std::string& orderId, const std::string& remark,
                      const std::optional<std::string>& goodId, const std::optional<std::string>& goodName,
                      const std::optional<std::string>& money);

// The largest 667:375 rectangle that fits the screen, centred.
platform::ui::Rect letterboxFrame(const platform::ui::Screen& screen);

class GXJHPropsGiftsView : public MallWindow {
public:
    // `type` is Gifts or Discount.
    GXJHPropsGiftsView(MallMenuType type, GiftWindowServices services);
    ~GXJHPropsGiftsView() override;
    void describe(nlohmann::json& out) const override;

    void showWithIndex(platform::ui::View& host, std::size_t index) override;
    void dissmiss() override { closeClick(); }
    void closeClick();

    // The window side of the page events: the code, its data, and the menu of the page that sent it.
    void handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu);
    // Observer of the payment notification: reloads the current menu, or the opening one.
    void refreshData();
    void loadDataSourcesWithItem(const MenuItemRef& item, int subViewIndex);

    const MenuItemRef& currentItem() const { return currentItem_; }
    const MenuItemRef& lastMenu() const { return lastMenu_; }
    int lastindex() const { return lastindex_; }
    GXJHGiftsMenuController& propsMenuVC() { return *propsMenuVC_; }
    GXJHRightBaseController& rightDataVC() { return *rightDataVC_; }
    const GXJHMenuSubView& subMenuView() const { return *subMenuView_; }
    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const GXJHPropsGiftsViewModel& viewModel() const { return viewModel_; }

private:
    bool discount() const { return type() == MallMenuType::Discount; }
    std::string idPrefix() const { return discount() ? "gx.discount" : "gx.gifts"; }
    double L(double x) const { return services_.page.kit.L(x); }
    void drawIt();
    void menuSelected(const MenuItemRef& item, int row);
    void tierSelected(int row);
    void bindViewWithItem(const MenuItemRef& item, int subViewIndex);
    void setSubMenuViewWithItem(const MenuItemRef& item, const Menu_Info& info);
    // Posts the order request and, with its answer, the order step.
    void order(const std::string& menuId, const std::string& goodId, const std::string& remark,
               std::optional<std::string> goodName, std::optional<std::string> money);
    // Closes with the value: the handler, then on the next turn the observer, cover and window go.
    void close(int value, bool cancelCountdowns);
    // The item of the opening position, for replies and events before any selection.
    MenuItemRef openingItem() const;

    GiftWindowServices services_;
    GXJHPropsGiftsViewModel viewModel_;
    std::unique_ptr<GXJHGiftsMenuController> propsMenuVC_;
    std::unique_ptr<GXJHRightBaseController> rightDataVC_;
    std::shared_ptr<platform::ui::Button> coverView_;
    std::shared_ptr<platform::ui::ImageView> backBgView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<GXJHMenuSubView> subMenuView_;
    std::shared_ptr<platform::ui::Label> sdkVersion_;
    MenuItemRef lastMenu_;
    MenuItemRef currentItem_;
    int lastindex_ = 0;
    std::size_t opening_ = 0;
    platform::NotificationCenter::Token payObserver_ = 0;
};

}  // namespace gx
