// The landscape gifts window and its super-discount twin: a letterboxed 667:375 window over a dark
// cover with the gift menu on the left, the tier list under an expanded privilege row, and one
// page of the selected menu on the right. It loads each menu through its own view model, cancels
// the countdowns of the page it leaves, turns purchases into orders for the core's order path and
// reloads after claims and payments. Main thread.
#pragma once

#include "sdk/gx/windows/gift_window_base.h"
#include "sdk/gx/windows/gifts_menu.h"
#include "sdk/gx/windows/menu_sub_view.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace gx {

class GXJHPropsGiftsView : public GiftWindowBase {
public:
    // `type` is Gifts or Discount.
    GXJHPropsGiftsView(MallMenuType type, GiftWindowServices services);

    void showWithIndex(platform::ui::View& host, std::size_t index) override;

    GXJHGiftsMenuController& propsMenuVC() { return *propsMenuVC_; }
    GXJHRightBaseController& rightDataVC() { return *rightDataVC_; }
    const GXJHMenuSubView& subMenuView() const { return *subMenuView_; }
    const platform::ui::ImageView& bgImage() const { return *bgImage_; }

private:
    bool discount() const { return type() == MallMenuType::Discount; }
    std::string idPrefix() const { return discount() ? "gx.discount" : "gx.gifts"; }
    double L(double x) const { return services_.page.kit.L(x); }
    void drawIt();
    void tierSelected(int row);
    void bindMenu(const std::vector<MenuItemRef>& items, int row) override;
    void bindViewWithItem(const MenuItemRef& item, int subViewIndex) override;
    void setSubMenuViewWithItem(const MenuItemRef& item, const Menu_Info& info);

    std::unique_ptr<GXJHGiftsMenuController> propsMenuVC_;
    std::unique_ptr<GXJHRightBaseController> rightDataVC_;
    std::shared_ptr<platform::ui::ImageView> backBgView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<GXJHMenuSubView> subMenuView_;
    std::shared_ptr<platform::ui::Label> sdkVersion_;
};

}  // namespace gx
