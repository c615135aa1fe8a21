// The portrait content tables: exactly one row, the page of the menu bound last, picked by menu
// class from the window's page classes (the base page before the first binding and for every id
// without a page). It hands the page the role and the loaded menus, passes the page's events up with
// the menu id that page was bound with, and its sub-page choices. The gift windows and the store
// share it over their own page base class.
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

// `Cell` is the windows' page base class, a GXPorContentGiftCell.
template <class Cell>
class PortraitContentController {
public:
    // A page's event with the menu id of the binding that page had when it sent it.
    using EventHandler = std::function<void(int type, const nlohmann::json& data, const std::string& menuId)>;

    // `services` outlive the controller. Builds the table with every class of `pages` registered;
    // the row is `rowHeight` design units high.
    PortraitContentController(const GXPageServices& services, PageClassTable<Cell> pages, double rowHeight,
                              std::string accessibilityId)
        : services_(services), pages_(std::move(pages)), rowHeight_(services_.kit.P(rowHeight)),
          table_(std::make_shared<platform::ui::TableView>()) {
        auto& table = *table_;
        table.setAccessibilityId(std::move(accessibilityId));
        table.setBackgroundColor(platform::ui::Color::clear());
        table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
        table.setShowsVerticalScrollIndicator(false);
        table.setBounces(false);
        table.setRunLoop(&services_.kit.loop);
        table.setEstimatedRowHeight(rowHeight_);
        for (const auto& pageClass : pages_.classes()) {
            // The controller owns the table and clears its callbacks when it goes.
            table.registerCell(pageClass.name, [this, factory = pageClass.factory](const std::string&) {
                return std::static_pointer_cast<platform::ui::ReusableCell>(factory(services_));
            });
        }
        table.dataSource.numberOfSections = [](platform::ui::TableView&) { return 1; };
        table.dataSource.numberOfRows = [](platform::ui::TableView&, int) { return 1; };
        table.dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return cellForRow(); };
        table.delegate.heightForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return rowHeight_; };
        // The one row is there before the first binding: the base page, unbound.
        table.reloadData();
    }
    ~PortraitContentController() {
        table_->dataSource = {};
        table_->delegate = {};
    }
    PortraitContentController(const PortraitContentController&) = delete;
    PortraitContentController& operator=(const PortraitContentController&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(EventHandler handler) { *eventHandler_ = std::move(handler); }
    void setSelectBlock(std::function<void(int index)> block) { *selectBlock_ = std::move(block); }

    // Stores the sub-view index, the menu id and the menus, then reloads the row. `data` (the
    // window's view model's cache) outlives the controller or the next binding.
    void bindViewWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
        indexRow_ = subViewIndex;
        eventID_ = menuId;
        data_ = &data;
        table_->reloadData();
    }
    std::string_view cellClassWithEvent(std::string_view menuId) const { return pages_.cellClassWithEvent(menuId); }

    int indexRow() const { return indexRow_; }
    const std::string& eventID() const { return eventID_; }
    // The page on screen, or null before the table laid it out.
    Cell* currentPage() const { return dynamic_cast<Cell*>(table_->cellForRow({0, 0})); }

private:
    std::shared_ptr<platform::ui::TableViewCell> cellForRow() {
        const auto cell =
            std::dynamic_pointer_cast<Cell>(table_->dequeueReusableCell(std::string(cellClassWithEvent(eventID_))));
        if (!cell) return nullptr;
        cell->userInfo = userInfo_;
        cell->binDataWithEvent(eventID_, *data_, indexRow_);
        // Set after the binding: an event sent while binding reaches the previous handler. The menu
        // is the one this binding showed, whatever the window selected since.
        cell->eventHandlerBlock = [weak = std::weak_ptr<EventHandler>(eventHandler_), menuId = eventID_](
                                      int type, const nlohmann::json& data) {
            const auto handler = weak.lock();
            if (handler && *handler) (*handler)(type, data, menuId);
        };
        cell->selectBlock = [weak = std::weak_ptr<std::function<void(int)>>(selectBlock_)](int index) {
            const auto block = weak.lock();
            if (block && *block) (*block)(index);
        };
        return cell;
    }

    GXPageServices services_;
    PageClassTable<Cell> pages_;
    double rowHeight_;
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

// The portrait gift windows' content table: its row is 525 design units high.
class GXPorContentViewController : public PortraitContentController<GXPorContentGiftCell> {
public:
    static constexpr double kRowHeight = 525;
    GXPorContentViewController(const GXPageServices& services, PortraitPageTable pages, std::string accessibilityId)
        : PortraitContentController(services, std::move(pages), kRowHeight, std::move(accessibilityId)) {}
};

}  // namespace gx
