// What the mall menus share, table or strip: the rows and their red dots, the list's data source,
// the selected row, the bind that selects and reports a row on the next turn, the red-dot reload,
// and the cells' red dot and tree dump. Each menu keeps its own look and tap handling. Main thread.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/views/view_kit.h"
#include "sdk/gx/windows/mall_window.h"

#include "platform/ui/cell_list_view.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// Shows or hides a menu cell's red dot by the list's record for its menu; a menu without a record
// keeps the dot it had.
void showRedDot(const std::vector<GXRedlistItem>& list, const MenuItemRef& item, platform::ui::ImageView& dot);

// A mall menu's row or tab, over the table's or the strip's cell class: its background, title and
// red dot, and the menu it shows. Each cell lays them out and gives them their look.
template <class Cell>
class MenuCell : public Cell {
public:
    // The menu's red-dot list, handed over before each binding.
    std::vector<GXRedlistItem> listArray;

    // Shows the item of the list's `row`; its id goes under `idPrefix`.
    virtual void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) = 0;

    void describe(nlohmann::json& out) const override {
        Cell::describe(out);
        if (itemCell_) out["menu_id"] = itemCell_->menu_id;
        out["redDot"] = !hintImage_->hidden();
    }
    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const platform::ui::Label& menuLabel() const { return *menuLabel_; }
    const platform::ui::ImageView& hintImage() const { return *hintImage_; }
    const MenuItemRef& itemCell() const { return itemCell_; }

protected:
    // What `kit` names outlives the cell.
    MenuCell(const GXViewKit& kit, std::string reuseIdentifier) : Cell(std::move(reuseIdentifier)), kit_(kit) {}
    // Takes the item: the cell's id under `idPrefix` and the red dot by `listArray`.
    void takeItem(const MenuItemRef& item, const std::string& idPrefix) {
        itemCell_ = item;
        this->setAccessibilityId(idPrefix + ".menu." + item->menu_id);
        showRedDot(listArray, item, *hintImage_);
    }

    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> menuLabel_;
    std::shared_ptr<platform::ui::ImageView> hintImage_;
    MenuItemRef itemCell_;
};

class MallMenu {
public:
    using Selected = std::function<void(const MenuItemRef& item, int row)>;

    // What `kit` names and `client` outlive the menu. `idPrefix` names its rows; `list` is the menu's
    // table or strip, which the window sets a frame on and adds.
    MallMenu(const GXViewKit& kit, const MallClient& client, std::string idPrefix,
             std::shared_ptr<platform::ui::CellListView> list);
    virtual ~MallMenu();
    MallMenu(const MallMenu&) = delete;
    MallMenu& operator=(const MallMenu&) = delete;

    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    void setCellMenuSelectedBlock(Selected block) { selected_ = std::move(block); }

    // Takes the rows; when there are any, the next loop turn reloads, selects `row` (the first when
    // the list lacks it) and reports it. The red dots are asked for at once in any case.
    void bindMeniWithArray(std::vector<MenuItemRef> items, int row);
    void refreshRedList();

    const std::vector<MenuItemRef>& menuArray() const { return menuArray_; }
    const std::vector<GXRedlistItem>& listArray() const { return listArray_; }
    std::optional<platform::ui::IndexPath> selectedIndexPath() const { return selectedIndexPath_; }

protected:
    // The list's data source and selection: `kind` cells bound to the rows with the red dots, taps
    // to didSelect and didDeselect. The menu lets go of the list when it goes.
    void wire(platform::ui::TableView& table, const std::string& kind);
    void wire(platform::ui::CollectionView& strip, const std::string& kind);
    virtual void didSelect(platform::ui::IndexPath path) = 0;
    virtual void didDeselect(platform::ui::IndexPath) {}
    // Selects the row and gives its shown cell the selected look.
    void select(platform::ui::IndexPath path);
    template <class Cell>
    Cell* cellAt(platform::ui::IndexPath path) const {
        return static_cast<Cell*>(list_->cellAt(path));
    }

    // The row's item, null when the row is out of range.
    MenuItemRef itemAt(int row) const;
    // A tap's start: the red dots asked for anew, then the tapped row's item (null out of range).
    MenuItemRef tapped(platform::ui::IndexPath path);
    void report(const MenuItemRef& item, int row) const {
        if (selected_) selected_(item, row);
    }
    // Lets the list's callbacks see whether the menu is still there.
    std::weak_ptr<bool> alive() const { return alive_; }

    GXViewKit kit_;
    std::string idPrefix_;
    std::shared_ptr<platform::ui::CellListView> list_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;

private:
    // A table's or a strip's data source and delegate entries.
    template <class Cell, class List>
    struct ListHooks {
        std::function<int(List&, int)>& count;
        std::function<std::shared_ptr<Cell>(List&, platform::ui::IndexPath)>& cellFor;
        std::function<void(List&, platform::ui::IndexPath)>& selected;
        std::function<void(List&, platform::ui::IndexPath)>& deselected;
    };
    template <class Cell, class List>
    void wireList(List& list, const std::string& kind, ListHooks<Cell, List> hooks);

    GXJHPropsGiftsViewModel viewModel_;
    std::vector<MenuItemRef> menuArray_;
    std::vector<GXRedlistItem> listArray_;
    Selected selected_;
    SuperRoleModel userInfo_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> unwire_;
};

}  // namespace gx
