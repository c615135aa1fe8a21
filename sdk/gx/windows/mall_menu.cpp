// What the mall menus share.
#include "sdk/gx/windows/mall_menu.h"

namespace gx {

// The loop runs to the end, so with two records for one menu the later one decides. A status of 0
// hides the dot and any other value shows it.
void showRedDot(const std::vector<GXRedlistItem>& list, const MenuItemRef& item, platform::ui::ImageView& dot) {
    for (const GXRedlistItem& record : list)
        if (record.menu_id == item->menu_id) dot.setHidden(record.red_status == 0);
}

MallMenu::MallMenu(const GXViewKit& kit, const MallClient& client, std::string idPrefix,
                   std::shared_ptr<platform::ui::CellListView> list)
    : kit_(kit), idPrefix_(std::move(idPrefix)), list_(std::move(list)), viewModel_(client) {
    list_->setAccessibilityId(idPrefix_ + ".menu");
    list_->setBackgroundColor(platform::ui::Color::clear());
    list_->setShowsVerticalScrollIndicator(false);
}

// The list is shared and may stay in a view after the menu is gone, so its callbacks, which hold a
// plain pointer to the menu, are emptied first. Dropping alive_ then makes posted turns and late
// red-dot replies return before they touch the menu.
MallMenu::~MallMenu() {
    if (unwire_) unwire_();
    alive_.reset();
}

// The list's callbacks see the menu only while it lives.
template <class Cell, class List>
void MallMenu::wireList(List& list, const std::string& kind, ListHooks<Cell, List> hooks) {
    const std::weak_ptr<bool> alive = alive_;
    hooks.count = [this, alive](List&, int) { return alive.expired() ? 0 : static_cast<int>(menuArray_.size()); };
    hooks.cellFor = [this, alive, kind](List& view, platform::ui::IndexPath path) -> std::shared_ptr<Cell> {
        auto cell = std::static_pointer_cast<MenuCell<Cell>>(view.dequeueReusableCell(kind));
        // A row outside the array, or a menu already gone, gets the dequeued cell back without
        // binding it.
        const MenuItemRef item = alive.expired() ? nullptr : itemAt(path.row);
        if (!item) return cell;
        // The red-dot list goes in before the binding because takeItem reads it to set the dot.
        cell->listArray = listArray_;
        cell->bindDta(item, path.row, idPrefix_);
        return cell;
    };
    hooks.selected = [this, alive](List&, platform::ui::IndexPath path) {
        if (!alive.expired()) didSelect(path);
    };
    hooks.deselected = [this, alive](List&, platform::ui::IndexPath path) {
        if (!alive.expired()) didDeselect(path);
    };
    unwire_ = [&list] {
        list.dataSource = {};
        list.delegate = {};
    };
}

// Tables and strips name their callbacks differently. The hooks hold references to the list's own
// entries, so what wireList assigns lands directly in the list.
void MallMenu::wire(platform::ui::TableView& table, const std::string& kind) {
    wireList<platform::ui::TableViewCell>(table, kind,
                                          {table.dataSource.numberOfRows, table.dataSource.cellForRow,
                                           table.delegate.didSelectRow, table.delegate.didDeselectRow});
}

void MallMenu::wire(platform::ui::CollectionView& strip, const std::string& kind) {
    wireList<platform::ui::CollectionViewCell>(strip, kind,
                                               {strip.dataSource.numberOfItems, strip.dataSource.cellForItem,
                                                strip.delegate.didSelectItem, strip.delegate.didDeselectItem});
}

// The path is remembered even when the list has no cell for it; only an existing cell gets the
// selected look.
void MallMenu::select(platform::ui::IndexPath path) {
    selectedIndexPath_ = path;
    if (platform::ui::ReusableCell* cell = list_->cellAt(path)) cell->setSelected(true);
}

MenuItemRef MallMenu::itemAt(int row) const {
    return row >= 0 && row < static_cast<int>(menuArray_.size()) ? menuArray_[static_cast<std::size_t>(row)] : nullptr;
}

MenuItemRef MallMenu::tapped(platform::ui::IndexPath path) {
    refreshRedList();
    return itemAt(path.row);
}

void MallMenu::bindMeniWithArray(std::vector<MenuItemRef> items, int row) {
    menuArray_ = std::move(items);
    if (!menuArray_.empty()) {
        const std::weak_ptr<bool> alive = alive_;
        // The array is read again when the turn runs, since another bind may have replaced or
        // emptied it by then. A row the list lacks becomes 0: row 7 of four rows selects and
        // reports row 0.
        kit_.loop.post([this, alive, row] {
            if (alive.expired() || menuArray_.empty()) return;
            const int count = static_cast<int>(menuArray_.size());
            const int at = row >= 0 && row < count ? row : 0;
            list_->reloadData();
            list_->selectItem({0, at}, false, platform::ui::ScrollPosition::None);
            // Holding the item by its own shared pointer keeps it valid even if the handler called
            // by report binds new rows.
            const MenuItemRef item = menuArray_[static_cast<std::size_t>(at)];
            selectedIndexPath_ = platform::ui::IndexPath{0, at};
            report(item, at);
        });
    }
    // Runs at once, ahead of the posted turn, and uses the role set by setUserInfo.
    refreshRedList();
}

void MallMenu::refreshRedList() {
    const std::weak_ptr<bool> alive = alive_;
    viewModel_.getBootRedlistStatus(
        userInfo_,
        [this, alive](const std::vector<GXRedlistItem>& list) {
            if (alive.expired()) return;
            listArray_ = list;
            // The reload rebinds the cells with the new dots, and the remembered row is selected
            // again after it without reporting it to the window. A failed request keeps the
            // previous dots.
            list_->reloadData();
            if (selectedIndexPath_) list_->selectItem(*selectedIndexPath_, false, platform::ui::ScrollPosition::None);
        },
        [](const std::string&) {});
}

}  // namespace gx
