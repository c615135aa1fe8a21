// The portrait gift windows' content table: exactly one row, 525 design units high, the page of the
// menu bound last, picked by menu class from the portrait page classes (the base page before the
// first binding and for every id without a page). It hands the page the role and the loaded menus,
// passes the page's events up with the menu id that page was bound with, and its sub-page choices.
#pragma once

#include "sdk/gx/pages/page_class_table.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gx {

// The portrait page classes; each page library registers its own menus.
class PortraitPageTable : public PageClassTable<GXPorContentGiftCell> {
public:
    PortraitPageTable();
};

class GXPorContentViewController {
public:
    // A page's event with the menu id of the binding that page had when it sent it.
    using EventHandler = std::function<void(int type, const nlohmann::json& data, const std::string& menuId)>;
    static constexpr double kRowHeight = 525;

    // `services` outlive the controller. Builds the table with every class of `pages` registered.
    GXPorContentViewController(const GXPageServices& services, PortraitPageTable pages, std::string accessibilityId);
    ~GXPorContentViewController();
    GXPorContentViewController(const GXPorContentViewController&) = delete;
    GXPorContentViewController& operator=(const GXPorContentViewController&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(EventHandler handler) { *eventHandler_ = std::move(handler); }
    void setSelectBlock(std::function<void(int index)> block) { *selectBlock_ = std::move(block); }

    // Stores the sub-view index, the menu id and the menus, then reloads the row. `data` (the
    // window's view model's cache) outlives the controller or the next binding.
    void bindViewWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex);
    std::string_view cellClassWithEvent(std::string_view menuId) const { return pages_.cellClassWithEvent(menuId); }

    int indexRow() const { return indexRow_; }
    const std::string& eventID() const { return eventID_; }
    // The page on screen, or null before the table laid it out.
    GXPorContentGiftCell* currentPage() const;

private:
    std::shared_ptr<platform::ui::TableViewCell> cellForRow();

    GXPageServices services_;
    PortraitPageTable pages_;
    std::shared_ptr<platform::ui::TableView> table_;
    // Shared with the pages' blocks, which must not outlive the controller's wish to hear them.
    std::shared_ptr<EventHandler> eventHandler_ = std::make_shared<EventHandler>();
    std::shared_ptr<std::function<void(int)>> selectBlock_ = std::make_shared<std::function<void(int)>>();
    SuperRoleModel userInfo_;
    int indexRow_ = 0;
    std::string eventID_;
    MenuTable noMenus_;
    const MenuTable* data_ = &noMenus_;
};

}  // namespace gx
