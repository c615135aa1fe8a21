// The landscape content table and its table of page classes.
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/foundation/value_text.h"

namespace gx {

std::int64_t menuClassOf(std::string_view menuId) {
    const nlohmann::json text = std::string(menuId);
    return platform::integerOfValue(&text);
}

GiftPageTable::GiftPageTable()
    : PageClassTable(GXRightViewCell::kKind,
                     [](const GXPageServices& services) { return std::make_shared<GXRightViewCell>(services); }) {}

GXJHRightBaseController::GXJHRightBaseController(const GXPageServices& services, GiftPageTable pages,
                                                 double rowHeight, std::string accessibilityId)
    : services_(services), pages_(std::move(pages)), rowHeight_(rowHeight),
      table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setAccessibilityId(std::move(accessibilityId));
    table.setBackgroundColor(platform::ui::Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&services_.kit.loop);
    table.setEstimatedRowHeight(services_.kit.L(rowHeight_));
    for (const auto& pageClass : pages_.classes()) {
        // The controller owns the table, so it outlives the factories' calls.
        table.registerCell(pageClass.name, [this, factory = pageClass.factory](const std::string&) {
            return std::static_pointer_cast<platform::ui::ReusableCell>(factory(services_));
        });
    }
    table.dataSource.numberOfSections = [](platform::ui::TableView&) { return 1; };
    table.dataSource.numberOfRows = [](platform::ui::TableView&, int) { return 1; };
    table.dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return cellForRow(); };
    table.delegate.heightForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) {
        return services_.kit.L(rowHeight_);
    };
    // The one row is there before the first binding: the base page with empty parts.
    table.reloadData();
}

void GXJHRightBaseController::bindViewWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    indexRow_ = subViewIndex;
    eventID_ = menuId;
    data_ = &data;
    table_->reloadData();
}

std::shared_ptr<platform::ui::TableViewCell> GXJHRightBaseController::cellForRow() {
    const auto cell =
        std::dynamic_pointer_cast<GXRightViewCell>(table_->dequeueReusableCell(std::string(cellClassWithEvent(eventID_))));
    if (!cell) return nullptr;
    cell->setUserInfo(userInfo_);
    cell->bindPage(eventID_, *data_, indexRow_);
    // Set after the binding: an event sent while binding reaches the previous handler. The menu is
    // the one this binding showed, whatever the window selected since.
    cell->setEventHandlerBlock([weak = std::weak_ptr<EventHandler>(eventHandler_), menuId = eventID_](
                                   int type, const nlohmann::json& data) {
        const auto handler = weak.lock();
        if (handler && *handler) (*handler)(type, data, menuId);
    });
    return cell;
}

GXRightViewCell* GXJHRightBaseController::currentPage() const {
    return dynamic_cast<GXRightViewCell*>(table_->cellForRow({0, 0}));
}

}  // namespace gx
