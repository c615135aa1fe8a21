// The content table of the gift windows and the stores, either orientation: exactly one row, the
// page of the menu bound last, picked by menu class from the window's page classes (the base page
// before the first binding and for every id without a page). It hands the page the role and the
// loaded menus, and passes the page's events up with the menu id that page was bound with, and a
// portrait page's sub-page choices.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/page_class_table.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gx {

// A page's event with the menu id of the binding that page had when it sent it.
using ContentEventHandler = std::function<void(int type, const nlohmann::json& data, const std::string& menuId)>;

// How each orientation's page base takes a binding and the table's blocks.
inline void bindContentPage(GXRightViewCell& page, const SuperRoleModel& role, const std::string& menuId,
                            const MenuTable& data, int subViewIndex, GXEventHandler events,
                            std::function<void(int)>) {
    page.setUserInfo(role);
    page.bindPage(menuId, data, subViewIndex);
    page.setEventHandlerBlock(std::move(events));
}

inline void bindContentPage(GXPorContentGiftCell& page, const SuperRoleModel& role, const std::string& menuId,
                            const MenuTable& data, int subViewIndex, GXEventHandler events,
                            std::function<void(int)> select) {
    page.userInfo = role;
    page.binDataWithEvent(menuId, data, subViewIndex);
    page.eventHandlerBlock = std::move(events);
    page.selectBlock = std::move(select);
}

// `Cell` is the window's page base class.
template <class Cell>
class ContentTable {
public:
    using EventHandler = ContentEventHandler;

    // `services` outlive the table. Builds the table with every class of `pages` registered; the
    // row is `rowHeight` points high.
    ContentTable(const GXPageServices& services, PageClassTable<Cell> pages, double rowHeight,
                 std::string accessibilityId)
        : services_(services), pages_(std::move(pages)), rowHeight_(rowHeight),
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
            // The table clears its callbacks when it goes.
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
    ~ContentTable() {
        table_->dataSource = {};
        table_->delegate = {};
    }
    ContentTable(const ContentTable&) = delete;
    ContentTable& operator=(const ContentTable&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    const SuperRoleModel& userInfo() const { return userInfo_; }
    void setEventHandlerBlock(EventHandler handler) { *eventHandler_ = std::move(handler); }
    void setSelectBlock(std::function<void(int index)> block) { *selectBlock_ = std::move(block); }

    // Stores the sub-view index, the menu id and the menus, then reloads the row. `data` (the
    // window's view model's cache) outlives the table or the next binding.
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
        // The blocks are set after the binding: an event sent while binding reaches the previous
        // handler. The menu is the one this binding showed, whatever the window selected since.
        bindContentPage(*cell, userInfo_, eventID_, *data_, indexRow_,
                        [weak = std::weak_ptr<EventHandler>(eventHandler_), menuId = eventID_](
                            int type, const nlohmann::json& data) {
                            const auto handler = weak.lock();
                            if (handler && *handler) (*handler)(type, data, menuId);
                        },
                        [weak = std::weak_ptr<std::function<void(int)>>(selectBlock_)](int index) {
                            const auto block = weak.lock();
                            if (block && *block) (*block)(index);
                        });
        return cell;
    }

    GXPageServices services_;
    PageClassTable<Cell> pages_;
    double rowHeight_;
    std::shared_ptr<platform::ui::TableView> table_;
    // Shared with the pages' blocks, which must not outlive the table's wish to hear them.
    std::shared_ptr<EventHandler> eventHandler_ = std::make_shared<EventHandler>();
    std::shared_ptr<std::function<void(int)>> selectBlock_ = std::make_shared<std::function<void(int)>>();
    SuperRoleModel userInfo_;
    int indexRow_ = 0;
    std::string eventID_;
    MenuTable noMenus_;
    const MenuTable* data_ = &noMenus_;
};

}  // namespace gx
