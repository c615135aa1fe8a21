// The landscape store menu: one 75 by 52 row per store menu with its red dot, rows 2 to 4 stepped
// right as a staircase. Every bind and every tap selects a row, reports it to the window and asks
// for the red dots anew.
#pragma once

#include "sdk/gx/core/props_gifts_view_model.h"
#include "sdk/gx/views/view_kit.h"
#include "sdk/gx/windows/mall_window.h"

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

class GXJHPropsMenuCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kKind = "GXJHPropsMenuCell";
    // What `kit` names outlives the cell.
    GXJHPropsMenuCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // The red-dot list the controller hands over before each binding.
    std::vector<GXRedlistItem> listArray;
    void bindDta(const MenuItemRef& item, int row, const std::string& idPrefix);
    void setSelected(bool selected, bool animated = false) override;

    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const platform::ui::Label& menuLabel() const { return *menuLabel_; }
    const platform::ui::ImageView& hintImage() const { return *hintImage_; }

private:
    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> menuLabel_;
    std::shared_ptr<platform::ui::ImageView> hintImage_;
    MenuItemRef itemCell_;
};

class GXJHPropsMenuController {
public:
    using Selected = std::function<void(const MenuItemRef& item, int row)>;

    // What `kit` names and `client` outlive the controller. `idPrefix` names its rows ("gx.store").
    GXJHPropsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix);
    ~GXJHPropsMenuController();
    GXJHPropsMenuController(const GXJHPropsMenuController&) = delete;
    GXJHPropsMenuController& operator=(const GXJHPropsMenuController&) = delete;

    // The window sets its frame and adds it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
    void setUserInfo(SuperRoleModel role) { userInfo_ = std::move(role); }
    void setCellMenuSelectedBlock(Selected block) { selected_ = std::move(block); }

    // Takes the rows; when there are any, the next loop turn reloads, selects `row` (the first when
    // the list lacks it) and reports it. The red dots are asked for at once in any case.
    void bindMeniWithArray(std::vector<MenuItemRef> items, int row);
    void refreshRedList();

    const std::vector<MenuItemRef>& menuArray() const { return menuArray_; }
    const std::vector<GXRedlistItem>& listArray() const { return listArray_; }
    std::optional<platform::ui::IndexPath> selectedIndexPath() const { return selectedIndexPath_; }

private:
    void didSelect(platform::ui::IndexPath path);
    GXJHPropsMenuCell* cellAt(platform::ui::IndexPath path) const;

    GXViewKit kit_;
    GXJHPropsGiftsViewModel viewModel_;
    std::string idPrefix_;
    std::shared_ptr<platform::ui::TableView> tableView_;
    std::vector<MenuItemRef> menuArray_;
    std::vector<GXRedlistItem> listArray_;
    Selected selected_;
    SuperRoleModel userInfo_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;
    // Lets queued steps and replies see whether the controller is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace gx
