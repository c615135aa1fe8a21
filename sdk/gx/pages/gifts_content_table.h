// The right-hand side of the landscape gift windows: a table of exactly one row, the page of the
// selected menu, picked from a table of page classes by menu class. It hands the page the role and
// the loaded menus and passes the page's events up with the menu id that page was bound with.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gx {

// Page classes by menu class (the leading integer of a menu id). Every id without a row gets the
// base page. Filled by the window from each page library's `addXxxPages`.
class GiftPageTable {
public:
    using Factory = std::function<std::shared_ptr<GXRightViewCell>(const GXPageServices& services)>;
    struct PageClass {
        std::string name;  // also the reuse identifier
        Factory factory;
    };

    // Starts with the base page class only.
    GiftPageTable();
    // The class for a menu class; the same class name may serve several menus (its first factory
    // stays). A later row for the same menu class replaces the earlier.
    void add(int menuClass, std::string_view className, Factory factory);

    // The class name for the menu id's integer value (as text parses: leading digits, "" and "abc"
    // are 0); the base class for any menu class without a row.
    std::string_view cellClassWithEvent(std::string_view menuId) const;
    // The classes in the order first added, the base first.
    const std::vector<PageClass>& classes() const { return classes_; }

private:
    std::vector<PageClass> classes_;
    std::vector<std::pair<int, std::size_t>> menus_;
};

class GXJHRightBaseController {
public:
    // A page's event with the menu id of the binding that page had when it sent it.
    using EventHandler = std::function<void(int type, const nlohmann::json& data, const std::string& menuId)>;

    // `services` outlive the controller. Builds the table with every class of `pages` registered.
    GXJHRightBaseController(const GXPageServices& services, GiftPageTable pages);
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
