// The landscape gifts menu: one row per gift activity with its red dot, the discount-style look for
// the menus "2", "4" and "7", and the expand arrow of the privilege rows "3" to "5", whose taps
// toggle one expanded flag and record the tapped row's rectangle on the shared item.
#pragma once

#include "sdk/gx/windows/mall_menu.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

// "GXFUNSDK.bundle/gifts/" and the art name.
std::string giftsArt(std::string_view name);
// The blue look of the discount-style menus.
bool isDiscountStyleMenu(std::string_view menuId);
// The privilege menus that carry an expand arrow and a tier list.
bool isPrivilegeMenu(std::string_view menuId);

class GXJHGiftMenuCell : public MenuCell<platform::ui::TableViewCell> {
public:
    static constexpr const char* kKind = "GXJHGiftMenuCell";
    // What `kit` names outlives the cell.
    GXJHGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }

    void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) override;
    void changeExpandImg(bool expanded);
    void setSelected(bool selected, bool animated = false) override;

private:
    void showName(std::optional<bool> arrowExpanded);
};

class GXJHGiftsMenuController : public MallMenu {
public:
    // What `kit` names and `client` outlive the controller. `idPrefix` names its rows ("gx.gifts").
    GXJHGiftsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix);

    std::shared_ptr<platform::ui::TableView> tableView() const {
        return std::static_pointer_cast<platform::ui::TableView>(list_);
    }
    bool isExpand() const { return isExpand_; }
    // The selected row folded back (its arrow down, its item not expanded), as when tapped again.
    void collapse();

private:
    void didSelect(platform::ui::IndexPath path) override;
    void didDeselect(platform::ui::IndexPath path) override;

    bool isExpand_ = false;
};

}  // namespace gx
