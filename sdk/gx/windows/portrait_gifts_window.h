// The portrait gifts and super-discount windows: a letterboxed 375:667 window over a dark cover
// with the menu strip at the top and one page of the selected menu below it. Loads, events, orders
// and the close are the gift windows' shared behaviour. Main thread.
#pragma once

#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/windows/gift_window_base.h"
#include "sdk/gx/windows/portrait_gifts_menu.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <memory>

namespace gx {

class GXJHPorPropsGiftsView : public GiftWindowBase {
public:
    // `type` is Gifts or Discount.
    GXJHPorPropsGiftsView(MallMenuType type, GiftWindowServices services);

    void showWithIndex(platform::ui::View& host, std::size_t index) override;

    GXPorGiftsMenuView& propsMenuView() { return *propsMenuView_; }
    GXPorContentViewController& dataVC() { return *dataVC_; }
    const platform::ui::ImageView& backBgView() const { return *backBgView_; }
    const platform::ui::Button& closeButton() const { return *closeButton_; }
    const platform::ui::Label& sdkVersion() const { return *sdkVersion_; }

private:
    bool discount() const { return type() == MallMenuType::Discount; }
    std::string idPrefix() const { return discount() ? "gx.pordiscount" : "gx.porgifts"; }
    double P(double x) const { return services_.page.kit.P(x); }
    void drawIt();
    void bindMenu(const std::vector<MenuItemRef>& items, int row) override;
    void bindViewWithItem(const MenuItemRef& item, int subViewIndex) override;

    std::unique_ptr<GXPorGiftsMenuView> propsMenuView_;
    std::unique_ptr<GXPorContentViewController> dataVC_;
    std::shared_ptr<platform::ui::ImageView> backBgView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::Label> sdkVersion_;
};

}  // namespace gx
