// The portrait content table.
#include "sdk/gx/pages/portrait_content_table.h"

namespace gx {

PortraitPageTable::PortraitPageTable()
    : PageClassTable(GXPorContentGiftCell::kKind,
                     [](const GXPageServices& services) { return GXPorContentGiftCell::make(services); }) {}

GXPorContentViewController::GXPorContentViewController(const GXPageServices& services, PortraitPageTable pages,
                                                       std::string accessibilityId)
    : services_(services), pages_(std::move(pages)), table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setAccessibilityId(std::move(accessibilityId));
    table.setBackgroundColor(platform::ui::Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&services_.kit.loop);
    table.setEstimatedRowHeight(services_.kit.P(kRowHeight));
    for (const auto& pageClass : pages_.classes()) {
        // The controller owns the table and clears its callbacks when it goes.
        table.registerCell(pageClass.name, [this, factory = pageClass.factory](const std::string&) {
            return std::static_pointer_cast<platform::ui::ReusableCell>(factory(services_));
        });
    }
    table.dataSource.numberOfSections = [](platform::ui::TableView&) { return 1; };
    table.dataSource.numberOfRows = [](platform::ui::TableView&, int) { return 1; };
    table.dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return cellForRow(); };
    table.delegate.heightForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) {
        return services_.kit.P(kRowHeight);
    };
    // The one row is there before the first binding: the base page, unbound.
    table.reloadData();
}

GXPorContentViewController::~GXPorContentViewController() {
    table_->dataSource = {};
    table_->delegate = {};
}

void GXPorContentViewController::bindViewWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    indexRow_ = subViewIndex;
    eventID_ = menuId;
    data_ = &data;
    table_->reloadData();
}

std::shared_ptr<platform::ui::TableViewCell> GXPorContentViewController::cellForRow() {
    const auto cell = std::dynamic_pointer_cast<GXPorContentGiftCell>(
        table_->dequeueReusableCell(std::string(cellClassWithEvent(eventID_))));
    if (!cell) return nullptr;
    cell->userInfo = userInfo_;
    cell->binDataWithEvent(eventID_, *data_, indexRow_);
    // Set after the binding: an event sent while binding reaches the previous handler. The menu is
    // the one this binding showed, whatever the window selected since.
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

GXPorContentGiftCell* GXPorContentViewController::currentPage() const {
    return dynamic_cast<GXPorContentGiftCell*>(table_->cellForRow({0, 0}));
}

}  // namespace gx
