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

std::string mallArt(std::string_view name) { return "GXFUNSDK.bundle/mall/" + std::string(name); }

GXJHPropsMenuCell::GXJHPropsMenuCell(const GXViewKit& kit, std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)), kit_(kit) {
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

void GXJHPropsMenuCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    if (itemCell_) out["menu_id"] = itemCell_->menu_id;
    out["redDot"] = !hintImage_->hidden();
}

void GXJHPropsMenuCell::bindDta(const MenuItemRef& item, int row, const std::string& idPrefix) {
    itemCell_ = item;
    setAccessibilityId(idPrefix + ".menu." + item->menu_id);
    menuLabel_->setText(item->menu_name);
    // A menu without a record keeps the dot it had.
    for (const GXRedlistItem& dot : listArray)
        if (dot.menu_id == item->menu_id) hintImage_->setHidden(dot.red_status == 0);
    // Rows 0 and 1 sit flush, 2 to 4 step right by 1, 3 and 5; later rows keep the frames they had.
    if (row >= 0 && row <= 4) {
        const double x = row <= 1 ? 0 : 2 * row - 3;
        bgImage_->setFrame({kit_.L(x), 0, kit_.L(75), kit_.L(52)});
        hintImage_->setFrame({kit_.L(x), 0, kit_.L(12), kit_.L(12)});
    }
    // The look follows the selection the table gives the row.
    setSelected(selected());
}

void GXJHPropsMenuCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    bgImage_->setImage(kit_.images, mallArt(selected ? "page_menu_selected" : "page_menu_unselected"));
    menuLabel_->setFont(kMenuFont, kit_.L(selected ? 12 : 10));
    menuLabel_->setTextColor(selected ? Color::rgb(155, 66, 17) : Color::rgb(113, 51, 39));
}

GXJHPropsMenuController::GXJHPropsMenuController(const GXViewKit& kit, const MallClient& client, std::string idPrefix)
    : kit_(kit), viewModel_(client), idPrefix_(std::move(idPrefix)),
      tableView_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *tableView_;
    table.setAccessibilityId(idPrefix_ + ".menu");
    table.setBackgroundColor(Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setEstimatedRowHeight(kit_.L(52));
    table.setRowHeight(kit_.L(52));
    const GXViewKit cellKit = kit_;
    table.registerCell(GXJHPropsMenuCell::kKind, [cellKit](const std::string& id) {
        return std::make_shared<GXJHPropsMenuCell>(cellKit, id);
    });
    // The table's callbacks see the controller only while it lives.
    const std::weak_ptr<bool> alive = alive_;
    table.dataSource.numberOfRows = [this, alive](platform::ui::TableView&, int) {
        return alive.expired() ? 0 : static_cast<int>(menuArray_.size());
    };
    table.dataSource.cellForRow = [this, alive](platform::ui::TableView& view,
                                                IndexPath path) -> std::shared_ptr<platform::ui::TableViewCell> {
        auto cell = std::static_pointer_cast<GXJHPropsMenuCell>(view.dequeueReusableCell(GXJHPropsMenuCell::kKind));
        if (alive.expired() || path.row < 0 || path.row >= static_cast<int>(menuArray_.size())) return cell;
        cell->listArray = listArray_;
        cell->bindDta(menuArray_[static_cast<std::size_t>(path.row)], path.row, idPrefix_);
        return cell;
    };
    table.delegate.didSelectRow = [this, alive](platform::ui::TableView&, IndexPath path) {
        if (!alive.expired()) didSelect(path);
    };
    table.delegate.didDeselectRow = [this, alive](platform::ui::TableView& view, IndexPath path) {
        if (!alive.expired()) view.reloadRows(std::span<const IndexPath>(&path, 1));
    };
}

GXJHPropsMenuController::~GXJHPropsMenuController() {
    alive_.reset();
    tableView_->dataSource = {};
    tableView_->delegate = {};
}

GXJHPropsMenuCell* GXJHPropsMenuController::cellAt(IndexPath path) const {
    return static_cast<GXJHPropsMenuCell*>(tableView_->cellForRow(path));
}

void GXJHPropsMenuController::bindMeniWithArray(std::vector<MenuItemRef> items, int row) {
    menuArray_ = std::move(items);
    if (!menuArray_.empty()) {
        const std::weak_ptr<bool> alive = alive_;
        kit_.loop.post([this, alive, row] {
            if (alive.expired() || menuArray_.empty()) return;
            const int count = static_cast<int>(menuArray_.size());
            const int at = row >= 0 && row < count ? row : 0;
            tableView_->reloadData();
            tableView_->selectRow({0, at}, false, platform::ui::ScrollPosition::None);
            const MenuItemRef item = menuArray_[static_cast<std::size_t>(at)];
            selectedIndexPath_ = IndexPath{0, at};
            if (selected_) selected_(item, at);
        });
    }
    refreshRedList();
}

void GXJHPropsMenuController::refreshRedList() {
    const std::weak_ptr<bool> alive = alive_;
    viewModel_.getBootRedlistStatus(
        userInfo_,
        [this, alive](const std::vector<GXRedlistItem>& list) {
            if (alive.expired()) return;
            listArray_ = list;
            tableView_->reloadData();
            if (selectedIndexPath_) tableView_->selectRow(*selectedIndexPath_, false, platform::ui::ScrollPosition::None);
        },
        [](const std::string&) {});
}

void GXJHPropsMenuController::didSelect(IndexPath path) {
    refreshRedList();
    if (path.row < 0 || path.row >= static_cast<int>(menuArray_.size())) return;
    selectedIndexPath_ = path;
    if (GXJHPropsMenuCell* cell = cellAt(path)) cell->setSelected(true);
    const MenuItemRef item = menuArray_[static_cast<std::size_t>(path.row)];
    if (selected_) selected_(item, path.row);
}

}  // namespace gx
