// The tier list under a privilege menu row (tier mode: the menu's tiers, a lock before closed ones)
// and the drop-down list of roles (list mode, type 1); the rows take the blue look for the
// discount-style menus and the brown look otherwise. Sizes follow the way the screen is held.
#pragma once

#include "sdk/gx/core/menu_models.h"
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

class GXJHMenuSubViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kKind = "GXJHMenuSubViewCell";
    GXJHMenuSubViewCell(const GXViewKit& kit, std::string reuseIdentifier);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;

    // A tier of the menu; a closed tier shows a lock before its title.
    void binData(const List& tier, const std::string& menuId);
    // A role of the list mode: its name, no menu id.
    void binData(const GXJHVoucherRoleModel& role);
    void setSelected(bool selected, bool animated = false) override;

    const std::string& menu_id() const { return menuId_; }
    const platform::ui::ImageView& bgImage() const { return *bgImage_; }
    const platform::ui::Label& label() const { return *label_; }

private:
    GXViewKit kit_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> label_;
    std::string menuId_;
};

class GXJHMenuSubView : public platform::ui::TableView {
public:
    static constexpr const char* kKind = "GXJHMenuSubView";
    // What `kit` names outlives the view.
    explicit GXJHMenuSubView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Tier mode: the tiers of the menu's info; when there are any, the next loop turn reloads and
    // selects `row` (scrolled to the top).
    void setMenuInfoModel(const Menu_Info& info, const MenuItemRef& item, int row);
    // List mode when `type` is 1: the rows are the roles.
    void setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles, int type);
    void setSelectBlock(std::function<void(int row)> block) { selectBlock_ = std::move(block); }

    int type() const { return type_; }
    const std::optional<Menu_Info>& menuInfo() const { return menuInfo_; }
    const MenuItemRef& item() const { return item_; }
    const std::vector<GXJHVoucherRoleModel>& listArray() const { return listArray_; }
    std::optional<platform::ui::IndexPath> selectedRow() const { return selectedIndexPath_; }

private:
    int rowCount() const;

    GXViewKit kit_;
    std::vector<GXJHVoucherRoleModel> listArray_;
    std::function<void(int row)> selectBlock_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;
    std::optional<Menu_Info> menuInfo_;
    MenuItemRef item_;
    int type_ = 0;
};

}  // namespace gx
