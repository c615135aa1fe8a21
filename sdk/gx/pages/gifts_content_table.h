// The right-hand side of the landscape gift windows: a table of exactly one row, the page of the
// selected menu, picked from a table of page classes by menu class. It hands the page the role and
// the loaded menus and passes the page's events up with the menu id that page was bound with.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/page_class_table.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gx {

// The landscape page classes; the base page for every id without a row. Filled by the window from
// each page library's `addXxxPages`.
class GiftPageTable : public PageClassTable<GXRightViewCell> {
public:
    GiftPageTable();

protected:
    // A table whose base page is another class (the store's).
    GiftPageTable(std::string_view baseName, Factory base) : PageClassTable(baseName, std::move(base)) {}
};

class GXJHRightBaseController {
public:
    // A page's event with the menu id of the binding that page had when it sent it.
    using EventHandler = std::function<void(int type, const nlohmann::json& data, const std::string& menuId)>;

    static constexpr double kRowHeight = 367;

    // `services` outlive the controller. Builds the table with every class of `pages` registered;
    // its one row is `rowHeight` design units high.
    GXJHRightBaseController(const GXPageServices& services, GiftPageTable pages, double rowHeight = kRowHeight,
                            std::string accessibilityId = "gx.gifts.content");
    GXJHRightBaseController(const GXJHRightBaseController&) = delete;
    GXJHRightBaseController& operator=(const GXJHRightBaseController&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(EventHandler handler) { *eventHandler_ = std::move(handler); }

    // Stores the sub-view index, the menu id and the menus, then reloads the row. `data` (the
    // window's view model's cache) outlives the controller or the next binding.
    void bindViewWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex);
    std::string_view cellClassWithEvent(std::string_view menuId) const { return pages_.cellClassWithEvent(menuId); }

    int indexRow() const { return indexRow_; }
    const std::string& eventID() const { return eventID_; }
    // The page on screen, or null before the table laid it out.
    GXRightViewCell* currentPage() const;

private:
    std::shared_ptr<platform::ui::TableViewCell> cellForRow();

    GXPageServices services_;
    GiftPageTable pages_;
    double rowHeight_;
    std::shared_ptr<platform::ui::TableView> table_;
    // Shared with the cells' handlers, which must not outlive the controller's wish to hear them.
    std::shared_ptr<EventHandler> eventHandler_ = std::make_shared<EventHandler>();
    SuperRoleModel userInfo_;
    int indexRow_ = 0;
    std::string eventID_;
    MenuTable noMenus_;
    const MenuTable* data_ = &noMenus_;
};

}  // namespace gx
