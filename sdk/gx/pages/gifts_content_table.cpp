// The landscape content table and its table of page classes.
#include "sdk/gx/pages/gifts_content_table.h"

#include "platform/foundation/value_text.h"

#include <algorithm>

namespace gx {

GiftPageTable::GiftPageTable() {
    classes_.push_back({std::string(GXRightViewCell::kKind),
                        [](const GXPageServices& services) { return std::make_shared<GXRightViewCell>(services); }});
}

void GiftPageTable::add(int menuClass, std::string_view className, Factory factory) {
    auto known = std::find_if(classes_.begin(), classes_.end(), [&](const PageClass& c) { return c.name == className; });
    if (known == classes_.end()) known = classes_.insert(classes_.end(), {std::string(className), std::move(factory)});
    const std::size_t index = static_cast<std::size_t>(known - classes_.begin());
    auto row = std::find_if(menus_.begin(), menus_.end(), [&](const auto& r) { return r.first == menuClass; });
    if (row != menus_.end()) row->second = index;
    else menus_.emplace_back(menuClass, index);
}

std::string_view GiftPageTable::cellClassWithEvent(std::string_view menuId) const {
    const nlohmann::json text = std::string(menuId);
    const std::int64_t menuClass = platform::integerOfValue(&text);
    for (const auto& [menu, index] : menus_)
        if (menu == menuClass) return classes_[index].name;
    return classes_.front().name;
}

GXJHRightBaseController::GXJHRightBaseController(const GXPageServices& services, GiftPageTable pages)
    : services_(services), pages_(std::move(pages)), table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setAccessibilityId("gx.gifts.content");
    table.setBackgroundColor(platform::ui::Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&services_.kit.loop);
    table.setEstimatedRowHeight(services_.kit.L(367));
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
        return services_.kit.L(367);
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
