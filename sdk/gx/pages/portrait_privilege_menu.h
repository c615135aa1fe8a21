// The portrait tier menu of the privilege and cumulative-charge pages: a narrow table of tier rows
// (a lock before a closed privilege tier's title), the chosen row in the selected art. It also lists
// role records by name.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/pages/page_events.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx {

class GXPorPrivilegeMenuCell : public platform::ui::TableViewCell {
public:
    static constexpr std::string_view kKind = "GXPorPrivilegeMenuCell";

    // `kit` outlives the row.
    explicit GXPorPrivilegeMenuCell(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // A privilege tier: its title, with the lock before it on menus "3" to "5" while not open.
    void binData(const List& tier, const std::string& menuId);
    // A cumulative-charge activity: its title alone.
    void binData(const TCList& activity, const std::string& menuId);
    // A role record: its name.
    void binData(const GXJHVoucherRoleModel& role);
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

    const std::string& menu_id() const { return menu_id_; }
    platform::ui::ImageView& bgImage() const { return *bgImage_; }
    platform::ui::Label& label() const { return *label_; }

    void describe(nlohmann::json& out) const override;

private:
    void drawIt();

    GXViewKit kit_;
    std::string menu_id_;
    std::shared_ptr<platform::ui::ImageView> bgImage_;
    std::shared_ptr<platform::ui::Label> label_;
};

class GXPorPrivilegeMenuController {
public:
    static constexpr double kRowHeight = 50;

    // `kit` outlives the controller.
    GXPorPrivilegeMenuController(const GXViewKit& kit, std::string accessibilityId);
    ~GXPorPrivilegeMenuController();
    GXPorPrivilegeMenuController(const GXPorPrivilegeMenuController&) = delete;
    GXPorPrivilegeMenuController& operator=(const GXPorPrivilegeMenuController&) = delete;

    // The page places it.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }

    // The menu id 3 to 6, or any other value for a list of roles.
    void setDataType(std::int64_t type) { type_ = type; }
    std::int64_t type() const { return type_; }
    // The model's rows; with rows, on the next turn: reload, then select the row at the index (the
    // first for an index it lacks) without telling `selectBlock`. An empty list changes nothing.
    void setPropsModel(const GXJHPropsModel& model, int index);
    void setTotalChargeModel(const GXTotalChargeModel& model, int index);
    void setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles, std::int64_t type);

    // Told the row the player picks.
    std::function<void(int row)> selectBlock;
    std::optional<platform::ui::IndexPath> selectedIndexPath() const { return selectedIndexPath_; }
    int numberOfRows() const;

private:
    void selectLater(int index, std::size_t rows);

    GXViewKit kit_;
    std::shared_ptr<platform::ui::TableView> table_;
    std::int64_t type_ = 0;
    GXJHPropsModel propsmodel_;
    GXTotalChargeModel tcmodel_;
    std::vector<GXJHVoucherRoleModel> listArray_;
    std::optional<platform::ui::IndexPath> selectedIndexPath_;
    // Scheduled selections check it: only the latest model's runs.
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace gx
