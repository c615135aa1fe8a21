// The landscape store menu.
#include "sdk/gx/windows/store_menu.h"

#include "sdk/gx/windows/gifts_menu.h"

#include <nlohmann/json.hpp>

namespace gx {
namespace {

using platform::ui::Color;
using platform::ui::IndexPath;

constexpr const char* kMenuFont = "FZCuYuan-M03S";

}  // namespace

// "main_close" becomes "GXFUNSDK.bundle/mall/main_close"; the name is appended as it is, with no
// extension added.
std::string mallArt(std::string_view name) { return "GXFUNSDK.bundle/mall/" + std::string(name); }

// The subviews are added from back to front: background, label, then the red dot.
// setSelected(false) has to stay last, because it dereferences the background and the label to
// give them their unselected look.
GXJHPropsMenuCell::GXJHPropsMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : MenuCell(kit, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    bgImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.L(75), kit_.L(52)});
    contentView().addSubview(bgImage_);
    menuLabel_ = platform::ui::makeView<platform::ui::Label>({0, 0, kit_.L(75), kit_.L(52)});
    menuLabel_->setAlignment(platform::ui::TextAlignment::Center);
    contentView().addSubview(menuLabel_);
    hintImage_ = platform::ui::makeView<platform::ui::ImageView>({0, 0, kit_.L(12), kit_.L(12)});
    hintImage_->setImage(kit_.images, giftsArt("menu_hint"));
    hintImage_->setHidden(true);
    contentView().addSubview(hintImage_);
    setSelected(false);
}

void GXJHPropsMenuCell::bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) {
    takeItem(item, idPrefix);
    menuLabel_->setText(item->menu_name);
    // Rows 0 and 1 sit flush, 2 to 4 step right by 1, 3 and 5, tucking their ends under the menu's
    // edge; later rows keep the frames they had.
    if (row >= 0 && row <= 4) {
        // The condition keeps rows 0 and 1 at 0, where the formula would give -3 and -1. Only the
        // background and the dot take this offset; the label's frame stays at 0, so on row 4 they
        // begin L(5) to the right of it.
        const double x = row <= 1 ? 0 : 2 * row - 3;
        bgImage_->setFrame({kit_.L(x), 0, kit_.L(75), kit_.L(52)});
        hintImage_->setFrame({kit_.L(x), 0, kit_.L(12), kit_.L(12)});
    }
    // The look follows the selection the table gives the row.
    setSelected(selected());
}

// Background art, font size and text colour change together here, so that a row never shows a
// mixed state. bindDta calls this again with the current selection to restore the look on a cell
// that is being reused. `animated` matters to the base call alone; the changes below it are
// immediate.
void GXJHPropsMenuCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    bgImage_->setImage(kit_.images, mallArt(selected ? "page_menu_selected" : "page_menu_unselected"));
    menuLabel_->setFont(kMenuFont, kit_.L(selected ? 12 : 10));
    menuLabel_->setTextColor(selected ? Color::rgb(155, 66, 17) : Color::rgb(113, 51, 39));
}

GXJHPropsMenuController::GXJHPropsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : MallMenu(kit, client, std::move(idPrefix), std::make_shared<platform::ui::TableView>()) {
    auto& table = *tableView();
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setBounces(false);
    table.setEstimatedRowHeight(kit_.L(52));
    table.setRowHeight(kit_.L(52));
    // The factory captures its own copy of the kit instead of the controller. The table is shared
    // and can outlive the controller, and the factory would then be left with a dangling pointer.
    const GXViewKit cellKit = kit_;
    table.registerCell(GXJHPropsMenuCell::kKind, [cellKit](const std::string& id) {
        return std::make_shared<GXJHPropsMenuCell>(cellKit, id);
    });
    wire(table, GXJHPropsMenuCell::kKind);
}

// A path that yields no item is ignored. Otherwise the row is selected before it is reported, so
// the window's block runs with the table already showing the new selection.
void GXJHPropsMenuController::didSelect(IndexPath path) {
    const MenuItemRef item = tapped(path);
    if (!item) return;
    select(path);
    report(item, path.row);
}

// `path` is this call's own copy, and the span of one element points at it, so the span must not
// be kept beyond the call.
void GXJHPropsMenuController::didDeselect(IndexPath path) { tableView()->reloadRows(std::span<const IndexPath>(&path, 1)); }

}  // namespace gx
