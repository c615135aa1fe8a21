// The landscape store menu: one 75 by 52 row per store menu with its red dot, rows 2 to 4 stepped
// right as a staircase. Every bind and every tap selects a row, reports it to the window and asks
// for the red dots anew.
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

// "GXFUNSDK.bundle/mall/" and the art name.
std::string mallArt(std::string_view name);

class GXJHPropsMenuCell : public MenuCell<platform::ui::TableViewCell> {
public:
    static constexpr const char* kKind = "GXJHPropsMenuCell";
    // What `kit` names outlives the cell.
    GXJHPropsMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }

    void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) override;
    void setSelected(bool selected, bool animated = false) override;
};

class GXJHPropsMenuController : public MallMenu {
public:
    // What `kit` names and `client` outlive the controller. `idPrefix` names its rows ("gx.store").
    GXJHPropsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix);

    // The window sets its frame and adds it.
    std::shared_ptr<platform::ui::TableView> tableView() const {
        return std::static_pointer_cast<platform::ui::TableView>(list_);
    }

private:
    void didSelect(platform::ui::IndexPath path) override;
    void didDeselect(platform::ui::IndexPath path) override;
};

}  // namespace gx
