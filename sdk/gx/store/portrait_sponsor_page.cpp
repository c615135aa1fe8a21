// The portrait sponsor VIP page.
#include "sdk/gx/store/portrait_sponsor_page.h"

#include "sdk/gx/store/props_store_pages.h"

namespace gx {

using platform::ui::Rect;

// Shows the sponsor entries of menu 14 as table rows and turns taps in a row into claims or events
// for the window. Binding copies the model and its entry list and then reloads the table, whose
// callbacks read the row count and the entries back from that list. Each row handed out gets its
// blocks set anew and is bound to its entry. The table is built during construction, so later
// binding can rely on it.
GXPorSponsorVIPPropsCell::GXPorSponsorVIPPropsCell(const GXPageServices& services)
    : GXPorContentMallCell(services, std::string(kKind)) {
    drawIt();
}

GXPorSponsorVIPPropsCell::~GXPorSponsorVIPPropsCell() {
    // The table's callbacks reach into this page; rows still held elsewhere must not call them.
    if (tableView_) {
        tableView_->dataSource = {};
        tableView_->delegate = {};
    }
}

void GXPorSponsorVIPPropsCell::drawIt() {
    GXPorContentMallCell::drawIt();
    const auto& kit = services().kit;
    // It ends where the base cell's bottom band begins (361), so that no row lies on the band.
    tableView_ = platform::ui::makeView<platform::ui::TableView>(Rect{P(40), P(2), P(300), P(359)});
    auto& table = *tableView_;
    table.setBackgroundColor(platform::ui::Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&kit.loop);
    table.setEstimatedRowHeight(P(120));
    table.setAccessibilityId("gx.porSponsor.rows");
    // The cell factory captures a copy of the services and not the page, so unlike the data source
    // and delegate callbacks it needs no clearing in the destructor.
    const GXPageServices rowServices = services();
    table.registerCell(std::string(GXPorSponsorItemsCell::kKind),
                       [rowServices](const std::string&) { return std::make_shared<GXPorSponsorItemsCell>(rowServices); });
    table.dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(welfarecellArray_.size());
    };
    table.delegate.heightForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return P(120); };
    table.dataSource.cellForRow = [this](platform::ui::TableView& t, platform::ui::IndexPath path) { return rowAt(t, path); };
    contentView().addSubview(tableView_);
}

std::shared_ptr<platform::ui::TableViewCell> GXPorSponsorVIPPropsCell::rowAt(platform::ui::TableView& table,
                                                                             platform::ui::IndexPath path) {
    // The cast gives null when the pool has no row of this kind, and that null is passed on. An
    // index outside the entry list gives the row back without binding it.
    auto row = std::dynamic_pointer_cast<GXPorSponsorItemsCell>(
        table.dequeueReusableCell(std::string(GXPorSponsorItemsCell::kKind)));
    if (!row || path.row < 0 || static_cast<std::size_t>(path.row) >= welfarecellArray_.size())
        return std::static_pointer_cast<platform::ui::TableViewCell>(row);
    row->setAccessibilityId("gx.porSponsor.row." + std::to_string(path.row));
    auto& parts = row->parts();
    // A row may outlive the page in the table's pool: its blocks hold the page weakly.
    std::weak_ptr<View> weak = weak_from_this();
    const auto page = [weak]() -> GXPorSponsorVIPPropsCell* {
        const auto self = weak.lock();
        return self ? static_cast<GXPorSponsorVIPPropsCell*>(self.get()) : nullptr;
    };
    parts.setEventpropsBlock([page](const RPList& entry) {
        if (auto* self = page()) self->claim(entry);
    });
    parts.setEventbuypropsBlock([page](const RPList& entry) {
        if (auto* self = page()) self->sendEvent(GXSubviewEventActivate, propsEntryJson(entry));
    });
    // The event and value sent by the row are ignored: the refresh carries the page's menu id,
    // read when the block runs. The blocks are set before the bind below because binding can start
    // a countdown.
    parts.setEventHandlerBlock([page](int, const nlohmann::json&) {
        if (auto* self = page()) self->sendEvent(GXSubviewEventRefresh, self->model_.menu_id);
    });
    row->bindWithModel(welfarecellArray_[static_cast<std::size_t>(path.row)]);
    return std::static_pointer_cast<platform::ui::TableViewCell>(row);
}

void GXPorSponsorVIPPropsCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kMenu) return;
    const auto found = data.find(menuId);
    // A menu id without data, or with data of another model type, binds as an empty model, so
    // nothing of the earlier binding stays on show.
    const auto* model = found == data.end() ? nullptr : std::get_if<GXResourcesPropsModel>(&found->second);
    model_ = model ? *model : GXResourcesPropsModel{};
    queueDayGiftLook(model_.day_gift_get != 0);
    // The portrait window shows rule_1 itself.
    bottomTips().setText(model_.rule_2);

    welfarecellArray_ = model_.menu_info ? model_.menu_info->list : std::vector<RPList>{};
    nosetLabel().setHidden(!welfarecellArray_.empty());
    tableView_->setHidden(welfarecellArray_.empty());
    // An empty list is not reloaded: the table is only hidden, and the no-data label stands in its
    // place.
    if (!welfarecellArray_.empty()) tableView_->reloadData();
}

// The reply may come after the page is gone, so the callback holds the page weakly and then sends
// nothing. The cast is sound because the pointer was made from this very object.
void GXPorSponsorVIPPropsCell::claim(const RPList& entry) {
    std::weak_ptr<View> weak = weak_from_this();
    claimPropsEntry(viewModel(), services(), userInfo, model_.menu_id, entry, "/getprop/supportpower",
                    [weak](const std::string& menuId) {
                        if (const auto self = weak.lock())
                            static_cast<GXPorSponsorVIPPropsCell&>(*self).sendEvent(GXSubviewEventRefresh, menuId);
                    });
}

void GXPorSponsorVIPPropsCell::dayGiftImageClick() { claimDayGift(model_.menu_id); }

}  // namespace gx
