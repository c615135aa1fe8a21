// The landscape store window (menus 11 to 15): a letterboxed 667:375 window over a dark cover with
// the store menu on the left and one store page on the right, whose background follows the menu.
// It shares the gift windows' loads, countdown sweeps, refresh, payment reload and close, acts on
// the page events 1 (refresh) and 6 (activation) only, and turns an activation into an order for
// the core's order path. Main thread.
#pragma once

#include "sdk/gx/store/store_page_table.h"
#include "sdk/gx/windows/gift_window_base.h"
#include "sdk/gx/windows/store_menu.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace gx {

// The landscape store's content table: one row 375 design units high, the store page of the bound
// menu (the store's base cell for every id without a page).
class GXPropsMallRightBaseController : public GXJHRightBaseController {
public:
    static constexpr double kRowHeight = 375;
    GXPropsMallRightBaseController(const GXPageServices& services, StorePageTable pages)
        : GXJHRightBaseController(services, std::move(pages), kRowHeight, "gx.store.page") {}
};

class GXJHPropsMallView : public GiftWindowBase {
public:
    // `pages` are the store's page classes; `services.pages` is not used.
    GXJHPropsMallView(GiftWindowServices services, StorePageTable pages);

    void showWithIndex(platform::ui::View& host, std::size_t index) override;
    // 6 orders the entry (its record: "id", "title", "money") under the menu of the page that sent
    // it; 1 reloads as the gift windows do; every other code is ignored.
    void handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu) override;

    GXJHPropsMenuController& propsMenuVC() { return *propsMenuVC_; }
    GXPropsMallRightBaseController& rightDataVC() { return *rightDataVC_; }
    const platform::ui::ImageView& backBgView() const { return *backBgView_; }

private:
    double L(double x) const { return services_.page.kit.L(x); }
    void drawIt();
    void bindMenu(const std::vector<MenuItemRef>& items, int row) override;
    void bindViewWithItem(const MenuItemRef& item, int subViewIndex) override;

    std::unique_ptr<GXJHPropsMenuController> propsMenuVC_;
    std::unique_ptr<GXPropsMallRightBaseController> rightDataVC_;
    std::shared_ptr<platform::ui::ImageView> backBgView_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::Label> sdkVersion_;
};

}  // namespace gx
