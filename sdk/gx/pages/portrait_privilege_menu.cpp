// The portrait tier menu.
#include "sdk/gx/pages/portrait_privilege_menu.h"

#include <algorithm>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

namespace {

// Lists tiers, activities or roles in a narrow table and keeps one row in the selected art. The
// controller holds a model for each kind of list, and type_ decides which of them the data source
// reads. A new tier or activity model is stored at once, but the reload and the first selection
// are posted to the run loop by selectLater, where a generation counter drops the ones overtaken
// by a newer model. A tap runs through didSelectRow to selectBlock, while a posted selection
// styles the row without calling it. The row cell has one binData overload for each kind of
// record.
constexpr const char* kLockArt = "GXFUNSDK.bundle/gifts/image_lock";

bool isPrivilegeMenu(const std::string& menuId) { return menuId == "3" || menuId == "4" || menuId == "5"; }

}  // namespace

GXPorPrivilegeMenuCell::GXPorPrivilegeMenuCell(const GXViewKit& kit)
    : TableViewCell(std::string(kKind)), kit_(kit) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    drawIt();
    // setSelected writes to the image and the label, so it has to follow drawIt. It gives a fresh
    // row its unselected art and text colour in place of the colour set in drawIt.
    setSelected(false);
}

void GXPorPrivilegeMenuCell::drawIt() {
    bgImage_ = makeView<platform::ui::ImageView>(platform::ui::Rect{});
    bgImage_->setAccessibilityId("gx.porprivilege.menu.bg");
    contentView().addSubview(bgImage_);

    label_ = makeView<platform::ui::Label>(platform::ui::Rect{});
    label_->setNumberOfLines(0);
    label_->setFont("YouSheBiaoTiHei", kit_.P(12));
    label_->setTextColor(Color::rgb(0x55, 0x35, 0x3D));
    label_->setAlignment(platform::ui::TextAlignment::Center);
    label_->setAccessibilityId("gx.porprivilege.menu.title");
    contentView().addSubview(label_);
}

void GXPorPrivilegeMenuCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The content view fills the cell; in points, not design units.
    const platform::ui::Size size = bounds().size;
    bgImage_->setFrame({0, 0, size.width, size.height});
    // The label starts 2 points in and loses 2 points of size, so it still reaches the right and
    // bottom edges: in a cell 43 by 50 it spans 2 to 43 across and 2 to 50 down.
    label_->setFrame({2, 2, size.width - 2, size.height - 2});
}

void GXPorPrivilegeMenuCell::binData(const List& tier, const std::string& menuId) {
    menu_id_ = menuId;
    // An is_open of zero is what counts as closed; another value, or a menu outside 3 to 5, gives
    // the bare title.
    if (!isPrivilegeMenu(menuId) || tier.is_open != 0) {
        label_->setText(tier.title);
        return;
    }
    platform::ui::AttributedString text;
    // The attachment is appended before the title, which puts the lock in front of the text on the
    // same line.
    text.append(platform::ui::AttributedString::attachment(
        {kLockArt, kit_.images.image(kLockArt), {kit_.P(-2), kit_.P(0), kit_.P(10), kit_.P(10)}}));
    text.append(tier.title);
    label_->setAttributedText(std::move(text));
}

void GXPorPrivilegeMenuCell::binData(const TCList& activity, const std::string& menuId) {
    menu_id_ = menuId;
    label_->setText(activity.title);
}

void GXPorPrivilegeMenuCell::binData(const GXJHVoucherRoleModel& role) { label_->setText(role.roleName); }

void GXPorPrivilegeMenuCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    bgImage_->setImage(kit_.images, selected ? "GXFUNSDK.bundle/portrait/page_submenu_selected"
                                             : "GXFUNSDK.bundle/portrait/page_submenu_unselected");
    label_->setTextColor(selected ? Color::rgb(0x55, 0x35, 0x3D) : Color::rgb(0x9D, 0x84, 0x4E));
}

void GXPorPrivilegeMenuCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["menu_id"] = menu_id_;
}

GXPorPrivilegeMenuController::GXPorPrivilegeMenuController(const GXViewKit& kit, std::string accessibilityId)
    : kit_(kit), table_(std::make_shared<platform::ui::TableView>()) {
    auto& table = *table_;
    table.setAccessibilityId(std::move(accessibilityId));
    table.setBackgroundColor(Color::clear());
    table.setSeparatorStyle(platform::ui::SeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setRunLoop(&kit_.loop);
    table.setEstimatedRowHeight(kit_.P(kRowHeight));
    table.setRowHeight(kit_.P(kRowHeight));
    // The controller owns the table and clears its callbacks when it goes.
    table.registerCell(std::string(GXPorPrivilegeMenuCell::kKind), [this](const std::string&) {
        return std::make_shared<GXPorPrivilegeMenuCell>(kit_);
    });
    table.dataSource.numberOfSections = [](platform::ui::TableView&) { return 1; };
    table.dataSource.numberOfRows = [this](platform::ui::TableView&, int) { return numberOfRows(); };
    table.dataSource.cellForRow = [this](platform::ui::TableView& view, platform::ui::IndexPath path)
        -> std::shared_ptr<platform::ui::TableViewCell> {
        auto cell = std::dynamic_pointer_cast<GXPorPrivilegeMenuCell>(
            view.dequeueReusableCell(std::string(GXPorPrivilegeMenuCell::kKind)));
        if (!cell || path.row < 0) return cell;
        const auto row = static_cast<std::size_t>(path.row);
        // The rows take the menu id as text, so type 4 is passed as "4", the form isPrivilegeMenu
        // compares with.
        const std::string menuId = std::to_string(type_);
        if (type_ >= 3 && type_ <= 5) {
            // A new model is stored before the table reloads, so the table may ask for a row the
            // new list lacks. The bounds tests here and below leave such a cell unbound.
            if (propsmodel_.menu_info && row < propsmodel_.menu_info->list.size())
                cell->binData(propsmodel_.menu_info->list[row], menuId);
        } else if (type_ == 6) {
            if (tcmodel_.menu_info && row < tcmodel_.menu_info->list.size())
                cell->binData(tcmodel_.menu_info->list[row], menuId);
        } else if (row < listArray_.size()) {
            cell->binData(listArray_[row]);
        }
        cell->setAccessibilityId(table_->accessibilityId() + ".row." + std::to_string(path.row));
        return cell;
    };
    table.delegate.didSelectRow = [this](platform::ui::TableView& view, platform::ui::IndexPath path) {
        selectedIndexPath_ = path;
        if (auto* cell = view.cellForRow(path)) cell->setSelected(true);
        // The block is copied before the call, so it stays alive even if the callee replaces
        // selectBlock. selectedIndexPath_ is already up to date when it runs.
        if (const auto block = selectBlock) block(path.row);
    };
    table.delegate.didDeselectRow = [](platform::ui::TableView& view, platform::ui::IndexPath path) {
        if (auto* cell = view.cellForRow(path)) cell->setSelected(false);
    };
}

GXPorPrivilegeMenuController::~GXPorPrivilegeMenuController() {
    // Selections still waiting in the run loop capture `this`; the changed count marks them as
    // stale. The table may live on in its superview, so the callbacks that use the controller go
    // as well.
    ++*generation_;
    table_->dataSource = {};
    table_->delegate = {};
}

// The type ranges must match those in cellForRow, or rows would be counted from one list and
// filled from another. The cap is applied before the cast, while the count is still a size_t.
int GXPorPrivilegeMenuController::numberOfRows() const {
    std::size_t rows = listArray_.size();
    if (type_ >= 3 && type_ <= 5) rows = propsmodel_.menu_info ? propsmodel_.menu_info->list.size() : 0;
    else if (type_ == 6) rows = tcmodel_.menu_info ? tcmodel_.menu_info->list.size() : 0;
    return static_cast<int>(std::min<std::size_t>(rows, platform::ui::kMaxTableRows));
}

void GXPorPrivilegeMenuController::setPropsModel(const GXJHPropsModel& model, int index) {
    // The rows come from this model only while type_ is 3 to 5, so the caller sets the type first.
    propsmodel_ = model;
    if (model.menu_info && !model.menu_info->list.empty()) selectLater(index, model.menu_info->list.size());
}

void GXPorPrivilegeMenuController::setTotalChargeModel(const GXTotalChargeModel& model, int index) {
    tcmodel_ = model;
    if (model.menu_info && !model.menu_info->list.empty()) selectLater(index, model.menu_info->list.size());
}

void GXPorPrivilegeMenuController::setRoleInfoList(std::vector<GXJHVoucherRoleModel> roles, std::int64_t type) {
    type_ = type;
    listArray_ = std::move(roles);
}

// Schedules the reload and selection for a later turn of the loop. With 5 rows, index 2 selects
// row 2, while 7 and -1 both select row 0. If two models arrive in one turn as generations 1 and
// 2, the first task finds 2 in the counter and returns, and only the second touches the table.
void GXPorPrivilegeMenuController::selectLater(int index, std::size_t rows) {
    const std::uint64_t generation = ++*generation_;
    const int row = index >= 0 && static_cast<std::size_t>(index) < rows ? index : 0;
    std::weak_ptr<std::uint64_t> weak = generation_;
    kit_.loop.post([this, weak, generation, row] {
        // The controller outlives its generation counter's last owner.
        const auto current = weak.lock();
        if (!current || *current != generation) return;
        // The reload comes first, so that the row is selected among the new model's rows and not
        // the old ones.
        table_->reloadData();
        const platform::ui::IndexPath path{0, row};
        table_->selectRow(path, false, platform::ui::ScrollPosition::Top);
        selectedIndexPath_ = path;
        if (auto* cell = table_->cellForRow(path)) cell->setSelected(true);
    });
}

}  // namespace gx
