// The exchange dialog's role drop-down: one 30-unit row per role showing its name; a tap on a row
// hands its index to `selectBlock`.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/table_view.h"

#include <functional>
#include <vector>

namespace gx {

class GXRoleMenuView : public platform::ui::View {
public:
    static constexpr std::string_view kKind = "GXRoleMenuView";
    explicit GXRoleMenuView(const GXViewKit& kit);
    std::string_view kind() const override { return kKind; }

    // Shows the roles' names, one a row, and reloads.
    void setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles);
    const std::vector<GXJHVoucherRoleModel>& roles() const { return roles_; }
    double rowHeight() const { return kit_.S(30); }
    std::function<void(std::size_t row)> selectBlock;

    platform::ui::TableView& tableView() const { return *table_; }
    void layoutSubviews() override;

private:
    GXViewKit kit_;
    std::vector<GXJHVoucherRoleModel> roles_;
    std::shared_ptr<platform::ui::TableView> table_;
};

}  // namespace gx
