// The role drop-down.
#include "sdk/gx/vouchers/role_menu_view.h"

#include "sdk/gx/vouchers/voucher_kit.h"

#include "platform/ui/label.h"

namespace gx {

namespace {

// Shows role names in a table and reports the index of a tapped row. setRoleInfoList() replaces
// roles_ and reloads, and the table's callbacks read the row count and names from that same
// vector. selectBlock gets only an index, so its receiver must look the role up in a list of the
// same order.
constexpr const char* kRowId = "GXRoleMenuRow";

class RoleRow : public platform::ui::TableViewCell {
public:
    explicit RoleRow(const GXViewKit& kit) : TableViewCell(kRowId) {
        setSelectionStyle(platform::ui::CellSelectionStyle::None);
        setBackgroundColor(platform::ui::Color::clear());
        name = platform::ui::makeView<platform::ui::Label>({});
        name->setFont("FZLanTingKanHei-R-GBK", kit.S(12));
        name->setTextColor(platform::ui::Color::rgb(143, 62, 13));
        name->setAccessibilityId("gx.rolemenu.row.name");
        contentView().addSubview(name);
        inset = kit.S(10);
    }
    void layoutSubviews() override {
        const platform::ui::Rect b = contentView().bounds();
        // The inset is taken off both sides: at scale 1 a row 200 wide gives a label of 180. Below
        // 20 the clamp keeps the width at 0 instead of negative.
        name->setFrame({inset, 0, std::max(0.0, b.size.width - 2 * inset), b.size.height});
    }
    std::shared_ptr<platform::ui::Label> name;
    double inset = 0;
};

}  // namespace

GXRoleMenuView::GXRoleMenuView(const GXViewKit& kit) : kit_(kit) {
    setAccessibilityId("gx.rolemenu");
    // The table starts with an empty frame; layoutSubviews() and setRoleInfoList() give it the
    // view's bounds.
    table_ = voucherTable({}, rowHeight());
    table_->setAccessibilityId("gx.rolemenu.table");
    // The factory holds its own copy of the kit, so making a row does not reach back into this
    // view.
    table_->registerCell(kRowId, [kit = kit_](const std::string&) { return std::make_shared<RoleRow>(kit); });
    table_->dataSource.numberOfRows = [this](auto&, int) { return static_cast<int>(roles_.size()); };
    table_->dataSource.cellForRow = [this](platform::ui::TableView& table,
                                           platform::ui::IndexPath path) -> std::shared_ptr<platform::ui::TableViewCell> {
        auto row = std::dynamic_pointer_cast<RoleRow>(table.dequeueReusableCell(kRowId));
        if (row && path.row >= 0 && static_cast<std::size_t>(path.row) < roles_.size()) {
            row->name->setText(roles_[static_cast<std::size_t>(path.row)].roleName);
            row->setAccessibilityId("gx.rolemenu.row." + std::to_string(path.row));
        }
        return row;
    };
    table_->setRowHeight(rowHeight());
    table_->delegate.didSelectRow = [this](platform::ui::TableView& table, platform::ui::IndexPath path) {
        table.deselectRow(path, false);
        // A row of a list that has gone since is not handed on.
        if (path.row < 0 || static_cast<std::size_t>(path.row) >= roles_.size()) return;
        // The block is copied before the call, so a handler may replace or clear selectBlock while
        // it runs.
        if (const auto block = selectBlock) block(static_cast<std::size_t>(path.row));
    };
    addSubview(table_);
}

void GXRoleMenuView::setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles) {
    roles_ = std::move(roles);
    // The frame is set before the reload so that the table works with the current bounds even if
    // no layout pass has run since they changed.
    table_->setFrame(bounds());
    table_->reloadData();
}

void GXRoleMenuView::layoutSubviews() { table_->setFrame(bounds()); }

}  // namespace gx
