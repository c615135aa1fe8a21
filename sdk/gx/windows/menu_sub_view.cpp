// The tier and role drop-down list.
#include "sdk/gx/windows/menu_sub_view.h"

#include "sdk/gx/windows/gifts_menu.h"

#include <nlohmann/json.hpp>

namespace gx {
namespace {

using platform::ui::Color;
using platform::ui::IndexPath;

}  // namespace

// One row of the drop-down, used for tiers and for roles: binData fills in the text, and
// setSelected picks the background and text colour.
GXJHMenuSubViewCell::GXJHMenuSubViewCell(const GXViewKit& kit, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), kit_(kit) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    bgImage_ = std::make_shared<platform::ui::ImageView>();
    contentView().addSubview(bgImage_);
    label_ = std::make_shared<platform::ui::Label>();
    label_->setTextColor(Color::rgb(85, 53, 61));
    label_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(label_);
    // Called after the image and the label exist, because setSelected draws on both; it gives a
    // new cell its unselected look.
    setSelected(false);
}

void GXJHMenuSubViewCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["menu_id"] = menuId_;
}

void GXJHMenuSubViewCell::layoutSubviews() {
    const platform::ui::Rect box{0, 0, contentView().bounds().size.width, kit_.S(30)};
    bgImage_->setFrame(box);
    label_->setFrame(box);
}

// The menu id is stored first, since setSelected at the end reads it to choose between the two
// looks.
void GXJHMenuSubViewCell::binData(const List& tier, const std::string& menuId) {
    menuId_ = menuId;
    // The list serves both ways of holding the screen: each binding reads which it is.
    label_->setFont("YouSheBiaoTiHei", kit_.S(12));
    if (tier.is_open != 0) {
        label_->setText(tier.title);
    } else {
        const std::string lock = giftsArt(isDiscountStyleMenu(menuId) ? "image_blue_lock" : "image_lock");
        // The text starts empty so that the lock picture comes before the title. Only the drawing
        // differs for a locked tier: its row is tapped and reported like an open one.
        platform::ui::AttributedString text("");
        text.append(platform::ui::AttributedString::attachment(
            {lock, kit_.images.image(lock), {kit_.S(-2), 0, kit_.S(10), kit_.S(10)}}));
        text.append(tier.title);
        label_->setAttributedText(std::move(text));
    }
    // Applies the current selection state again, because a reused cell may now belong to a menu
    // with the other look.
    setSelected(selected());
}

void GXJHMenuSubViewCell::binData(const GXJHVoucherRoleModel& role) {
    // Without clearing the id, a reused cell would still be drawn in the look of the tier's menu
    // it showed before.
    menuId_.clear();
    label_->setFont("YouSheBiaoTiHei", kit_.S(12));
    label_->setText(role.roleName);
    setSelected(selected());
}

// Builds the art name from the menu's look and the state: a selected tier of menu "4" uses
// "page_subdis_selected", an unselected one of menu "3" uses "page_submenu_unselected". The text
// colour is chosen by the same two conditions.
void GXJHMenuSubViewCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    const bool blue = isDiscountStyleMenu(menuId_);
    bgImage_->setImage(kit_.images,
                       giftsArt(std::string(blue ? "page_subdis_" : "page_submenu_") + (selected ? "selected" : "unselected")));
    label_->setTextColor(blue ? (selected ? Color::rgb(6, 60, 118) : Color::rgb(113, 142, 158))
                              : (selected ? Color::rgb(85, 53, 61) : Color::rgb(157, 132, 78)));
}

GXJHMenuSubView::GXJHMenuSubView(const GXViewKit& kit) : kit_(kit) {
    setBackgroundColor(Color::clear());
    setSeparatorStyle(platform::ui::SeparatorStyle::None);
    setShowsVerticalScrollIndicator(false);
    setBounces(false);
    setEstimatedRowHeight(kit_.S(30));
    setRowHeight(kit_.S(30));
    // The cell factory takes its own copy of the kit, so it does not reach back into this view.
    const GXViewKit cellKit = kit_;
    registerCell(GXJHMenuSubViewCell::kKind,
                 [cellKit](const std::string& id) { return std::make_shared<GXJHMenuSubViewCell>(cellKit, id); });
    // The view is its own data source and delegate: the callbacks live and go with it.
    dataSource.numberOfRows = [this](platform::ui::TableView&, int) { return rowCount(); };
    dataSource.cellForRow = [this](platform::ui::TableView&, IndexPath path) -> std::shared_ptr<platform::ui::TableViewCell> {
        auto cell = std::static_pointer_cast<GXJHMenuSubViewCell>(dequeueReusableCell(GXJHMenuSubViewCell::kKind));
        // This check also covers the time before any tiers are set: rowCount is then 0, so
        // menuInfo_ is not read while empty.
        if (path.row < 0 || path.row >= rowCount()) return cell;
        const auto row = static_cast<std::size_t>(path.row);
        if (type_ == 1) cell->binData(listArray_[row]);
        else cell->binData(menuInfo_->list[row], item_ ? item_->menu_id : std::string());
        cell->setAccessibilityId("gx.tier." + std::to_string(path.row));
        return cell;
    };
    // The path and the cell's look are updated before the block runs, since the block may hide
    // this list or rebind the page.
    delegate.didSelectRow = [this](platform::ui::TableView&, IndexPath path) {
        selectedIndexPath_ = path;
        if (auto* cell = cellForRow(path)) cell->setSelected(true);
        if (selectBlock_) selectBlock_(path.row);
    };
    delegate.didDeselectRow = [this](platform::ui::TableView&, IndexPath path) {
        if (auto* cell = cellForRow(path)) cell->setSelected(false);
    };
}

void GXJHMenuSubView::describe(nlohmann::json& out) const {
    TableView::describe(out);
    out["type"] = type_;
    out["rows"] = rowCount();
}

// type_ decides the source: 1 counts the roles, any other value counts the tiers, or 0 when none
// have been set.
int GXJHMenuSubView::rowCount() const {
    if (type_ == 1) return static_cast<int>(listArray_.size());
    return menuInfo_ ? static_cast<int>(menuInfo_->list.size()) : 0;
}

// Stores the tiers at once but reloads and selects on the next loop turn, holding the view weakly
// in case it is gone by then. The caller must pass a row inside the list, as it is not checked
// here. An empty list is stored without a reload.
void GXJHMenuSubView::setMenuInfoModel(const Menu_Info& info, const MenuItemRef& item, int row) {
    menuInfo_ = info;
    item_ = item;
    if (info.list.empty()) return;
    const std::weak_ptr<View> weak = weak_from_this();
    kit_.loop.post([weak, row] {
        const auto self = std::static_pointer_cast<GXJHMenuSubView>(weak.lock());
        if (!self) return;
        self->reloadData();
        self->selectRow({0, row}, false, platform::ui::ScrollPosition::Top);
    });
}

// Switches the source and reloads immediately, without selecting a row. Roles are shown only when
// the type is 1, and setMenuInfoModel does not change the type.
void GXJHMenuSubView::setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles, int type) {
    type_ = type;
    listArray_ = std::move(roles);
    reloadData();
}

}  // namespace gx
