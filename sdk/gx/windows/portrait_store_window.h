// The portrait store window (menus 11 to 15): a letterboxed 375:667 window over a dark cover with
// the store panel, the title art and the bound page's rule text at the top, the tab strip and one
// store page below it. Loads, countdown sweeps, refresh, payment reload, close and the events it acts
// on (1 and 6 only, activations as orders for the core) are the landscape store's. Main thread.
#pragma once

#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/store/portrait_store_base_cell.h"
#include "sdk/gx/windows/gift_window_base.h"
#include "sdk/gx/windows/portrait_store_menu.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace gx {

// The portrait store's content table: one row 440 design units high, the store page of the bound
// menu (the portrait store's base cell for every id without a page).
class GXPorMallContentController : public ContentTable<GXPorContentMallCell> {
public:
    static constexpr double kRowHeight = 440;
    GXPorMallContentController(const GXPageServices& services, PortraitStorePageTable pages, std::string accessibilityId)
        : ContentTable(services, std::move(pages), services.kit.P(kRowHeight), std::move(accessibilityId)) {}
};

class GXPorPropsMallView : public GiftWindowBase {
public:
    // `pages` are the portrait store's page classes; the services' page tables are not used.
    GXPorPropsMallView(GiftWindowServices services, PortraitStorePageTable pages);

    void showWithIndex(platform::ui::View& host, std::size_t index) override;
    void handleSubviewEvenType(int type, const nlohmann::json& data, const std::string& pageMenu) override {
        storeEvent(type, data, pageMenu);
    }

    GXPorMallMenuView& propsMenuVC() { return *propsMenuVC_; }
    GXPorMallContentController& dataVC() { return *dataVC_; }
    const platform::ui::ImageView& mainBg() const { return *mainBg_; }
    const platform::ui::ImageView& titleBg() const { return *titleBg_; }
    const platform::ui::Label& topTipLabel() const { return *topTipLabel_; }

private:
    double P(double x) const { return services_.page.kit.P(x); }
    void drawIt();
    void bindMenu(const std::vector<MenuItemRef>& items, int row) override;
    void bindViewWithItem(const MenuItemRef& item, int subViewIndex) override;

    std::unique_ptr<GXPorMallMenuView> propsMenuVC_;
    std::unique_ptr<GXPorMallContentController> dataVC_;
    std::shared_ptr<platform::ui::ImageView> mainBg_;
    std::shared_ptr<platform::ui::ImageView> titleBg_;
    std::shared_ptr<platform::ui::Label> topTipLabel_;
    std::shared_ptr<platform::ui::Button> closeButton_;
    std::shared_ptr<platform::ui::Label> sdkVersion_;
};

}  // namespace gx
