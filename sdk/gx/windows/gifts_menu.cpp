// The landscape gifts menu.
#include "sdk/gx/windows/gifts_menu.h"

#include <nlohmann/json.hpp>

namespace gx {
namespace {

using platform::ui::Color;
using platform::ui::IndexPath;

// Draws the landscape gifts menu as a table of art-backed rows and runs the open and closed state
// of the rows that carry an arrow. A tap enters `didSelect`, which works out the new state, stores
// it in the item, reports the item and then selects the row. Cells read the state back from the
// item in `setSelected`, so the item and not the cell decides which arrow a selected row shows.
// The menu id picks the art, the colours and whether there is an arrow.
constexpr const char* kTitleFont = "YouSheBiaoTiHei";

}  // namespace

std::string giftsArt(std::string_view name) { return "GXFUNSDK.bundle/gifts/" + std::string(name); }

bool isDiscountStyleMenu(std::string_view menuId) { return menuId == "2" || menuId == "4" || menuId == "7"; }

// Menu "4" is in this set and in the discount one, so its row has both the blue look and an arrow;
// "2" and "7" are blue without an arrow.
bool isPrivilegeMenu(std::string_view menuId) { return menuId == "3" || menuId == "4" || menuId == "5"; }

GXJHGiftMenuCell::GXJHGiftMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : MenuCell(kit, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    bgImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.L(96), kit_.L(38)});
    contentView().addSubview(bgImage_);
    menuLabel_ = platform::ui::makeView<platform::ui::Label>({0, 0, kit_.L(80), kit_.L(38)});
    menuLabel_->setFont(kTitleFont, kit_.L(16));
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(menuLabel_);
    hintImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.L(10), kit_.L(10)});
    hintImage_->setImage(kit_.images, giftsArt("menu_hint"));
    hintImage_->setHidden(true);
    contentView().addSubview(hintImage_);
    // No item is bound yet, so this gives the cell the ordinary unselected art and text colour.
    setSelected(false);
}

void GXJHGiftMenuCell::bindDta(const MenuItemRef& item, int, const std::string& idPrefix) {
    // The item has to be taken first, since `showName` and `setSelected` both read `itemCell_`.
    takeItem(item, idPrefix);
    // False stands for a collapsed arrow and an empty optional for no arrow at all.
    showName(isPrivilegeMenu(item->menu_id) ? std::optional<bool>(false) : std::nullopt);
    // The look follows the selection the table gives the row.
    setSelected(selected());
}

void GXJHGiftMenuCell::changeExpandImg(bool expanded) {
    if (itemCell_ && isPrivilegeMenu(itemCell_->menu_id)) showName(expanded);
}

void GXJHGiftMenuCell::showName(std::optional<bool> arrowExpanded) {
    const std::string name = itemCell_ ? itemCell_->menu_name : std::string();
    if (!arrowExpanded) {
        menuLabel_->setText(name);
        return;
    }
    const bool blue = itemCell_ && isDiscountStyleMenu(itemCell_->menu_id);
    // Menu "4" when open uses "page_dis_up", and menu "3" when closed uses "page_menu_down".
    const std::string arrow =
        giftsArt(std::string(blue ? "page_dis_" : "page_menu_") + (*arrowExpanded ? "up" : "down"));
    platform::ui::AttributedString text(name);
    text.append(platform::ui::AttributedString::attachment(
        {arrow, kit_.images.image(arrow), {kit_.L(2), 0, kit_.L(10), kit_.L(6)}}));
    menuLabel_->setAttributedText(std::move(text));
}

void GXJHGiftMenuCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    const bool blue = itemCell_ && isDiscountStyleMenu(itemCell_->menu_id);
    const std::string look = std::string(blue ? "page_discount_" : "page_menu_") + (selected ? "selected" : "unselected");
    bgImage_->setImage(kit_.images, giftsArt(look));
    const Color colour = blue ? (selected ? Color::rgb(6, 60, 118) : Color::rgb(87, 115, 130))
                              : (selected ? Color::rgb(85, 53, 61) : Color::rgb(103, 81, 48));
    menuLabel_->setTextColor(colour);
    // The selected label spans the full 96 units of the art, the unselected one only 80, so the
    // centred name moves 8 units to the right on selection.
    menuLabel_->setFrame({0, 0, kit_.L(selected ? 96 : 80), kit_.L(38)});
    // A reload binds the collapsed arrow; the selected row shows its item's state again, so the
    // arrow agrees with the open tier list after every red-dot reply.
    if (itemCell_ && isPrivilegeMenu(itemCell_->menu_id)) showName(selected && itemCell_->isExpand);
}

GXJHGiftsMenuController::GXJHGiftsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : MallMenu(kit, client, std::move(idPrefix), std::make_shared<platform::ui::TableView>()) {
    auto& table = *tableView();
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setBounces(false);
    table.setEstimatedRowHeight(kit_.L(40));
    table.setRowHeight(kit_.L(40));
    // The factory captures its own copy of the kit, so it does not reach back into the controller
    // when it makes a cell.
    const GXViewKit cellKit = kit_;
    table.registerCell(GXJHGiftMenuCell::kKind, [cellKit](const std::string& id) {
        return std::make_shared<GXJHGiftMenuCell>(cellKit, id);
    });
    wire(table, GXJHGiftMenuCell::kKind);
}

void GXJHGiftsMenuController::didSelect(IndexPath path) {
    const MenuItemRef item = tapped(path);
    if (!item) return;
    // `selectedIndexPath_` is still the previous selection here, because `select` comes last. A
    // second tap on the same row toggles it, open to closed and back, while a tap on another row
    // starts open.
    isExpand_ = selectedIndexPath_ == path ? !isExpand_ : true;
    auto* cell = cellAt<GXJHGiftMenuCell>(path);
    if (cell) cell->changeExpandImg(isExpand_);
    if (isExpand_ && cell) {
        // The row's place is given in the coordinates of the list's superview. It is taken only
        // when the row opens and has a cell; otherwise the item keeps its former `touchRect`.
        const platform::ui::Rect rect = cell->convertRect(cell->contentView().frame(), list_->superview());
        item->touchRect = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    }
    // Stored before the report and the selection, so the block sees the new state and
    // `setSelected` draws the matching arrow.
    item->isExpand = isExpand_;
    // The block may rebuild the menu; the cell is looked up again after it.
    report(item, path.row);
    select(path);
}

void GXJHGiftsMenuController::collapse() {
    // Closes the arrow without reporting or changing the selection, so the next tap on the same
    // row opens it again.
    isExpand_ = false;
    if (!selectedIndexPath_) return;
    if (auto* cell = cellAt<GXJHGiftMenuCell>(*selectedIndexPath_)) cell->changeExpandImg(false);
    // The item is updated even when its row has no cell. The bound check covers a selection left
    // over from a longer menu.
    const auto row = static_cast<std::size_t>(selectedIndexPath_->row);
    if (row < menuArray().size()) menuArray()[row]->isExpand = false;
}

void GXJHGiftsMenuController::didDeselect(IndexPath path) {
    // Only the look changes here and the item's `isExpand` stays as it was. An unselected row
    // shows a collapsed arrow whatever that value is, and the next tap on it sets the value anew.
    if (auto* cell = cellAt<GXJHGiftMenuCell>(path)) {
        cell->setSelected(false);
        cell->changeExpandImg(false);
    }
}

}  // namespace gx
