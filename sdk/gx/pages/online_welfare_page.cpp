// The online-welfare page.
#include "sdk/gx/pages/online_welfare_page.h"

#include "sdk/gx/pages/total_charge_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Shows the online-time grid of menu 8: a header of column titles, two amount plates and a table
// of rows. Binding goes through bindOnlineGrid, a free function that knows the page only through
// references, so another layout can pass its own views. It refills listArray_, which the table's
// data source reads by index, and then reloads the table. A tap on a row's claim button comes back
// through the handler set in rowAt and ends in claim with that row's tid.
GXOnlineWelfareCell::GXOnlineWelfareCell(const GXPageServices& services) : GiftPageBase(services, kKind) {
    const GXViewKit& kit = services.kit;
    const platform::ui::Rect title = titleLabel().frame();
    ruleLabel().setFrame({title.minX(), title.maxY() + L(2), L(545) - title.minX() - L(65), L(25)});
    const double left = titleLeftLine().frame().minX();
    const double width = L(545) - left - L(65);

    menuBgView_ = makeView<platform::ui::View>({left, L(136), width, L(32)});
    menuBgView_->setBackgroundColor(Color::hex(0xF6DE9D));
    menuBgView_->setAccessibilityId("gx.online.header");
    contentView().addSubview(menuBgView_);
    auto first = makeView<GXOWMenuView>({0, 0, L(48), L(32)}, kit);
    first->menuLabel().setText("累充(元)");
    first->marginBg().setBackgroundColor(Color::clear());
    menuBgView_->addSubview(first);
    for (int i = 0; i < kOnlineSlots; ++i) {
        // Columns follow the 48-unit first column in steps of 64, so column 0 starts at 48 and
        // column 1 at 112. The row's dividers use the same numbers and must change with them.
        auto column = makeView<GXOWMenuView>({L(48 + 64.0 * i), 0, L(64), L(32)}, kit);
        // Hidden until a binding brings a title for this column.
        column->setHidden(true);
        column->setAccessibilityId("gx.online.column." + std::to_string(i));
        menuBgView_->addSubview(column);
        menuArray_.push_back(column);
    }
    moneyBg_ = amountPlate(kit, L(76), moneyLabel_, "gx.online.money");
    contentView().addSubview(moneyBg_);
    // Placed from the bottom edge of the recharge plate, which must therefore exist first.
    countBg_ = amountPlate(kit, moneyBg_->frame().maxY() + L(2), countLabel_, "gx.online.count");
    contentView().addSubview(countBg_);
    auto underline = makeView<platform::ui::View>({left, menuBgView_->frame().maxY(), width, L(2)});
    underline->setBackgroundColor(Color::white());
    contentView().addSubview(underline);

    const double top = menuBgView_->frame().maxY();
    // The 2-unit gap under the header leaves room for the white underline.
    tableView_ = makeView<platform::ui::TableView>({left, top + L(2), width, L(367) - top});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&kit.loop);
    tableView_->setRowHeight(L(78));
    tableView_->setEstimatedRowHeight(L(78));
    tableView_->setAccessibilityId("gx.online.rows");
    tableView_->registerCell(std::string(GXOWChildCell::kKind),
                             [kit](const std::string& id) { return std::make_shared<GXOWChildCell>(kit, id); });
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(listArray_.size());
    };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
    contentView().addSubview(tableView_);
}

std::shared_ptr<platform::ui::TableViewCell> GXOnlineWelfareCell::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXOWChildCell>(tableView_->dequeueReusableCell(std::string(GXOWChildCell::kKind)));
    if (!cell || row < 0 || static_cast<size_t>(row) >= listArray_.size()) return cell;
    const std::shared_ptr<const OTMenu_InfoList> record = listArray_[static_cast<size_t>(row)];
    cell->binData(record);
    std::weak_ptr<View> weak = weak_from_this();
    // The handler keeps the record itself, so a later binding that refills listArray_ cannot
    // change which tid is claimed. The handler's own arguments are not used.
    cell->setEventHandlerBlock([weak, record](int, const nlohmann::json&) {
        if (const auto self = weak.lock()) static_cast<GXOnlineWelfareCell&>(*self).claim(record->tid, record->tid, "/getprop/online");
    });
    // The host is the view that holds the content table (the window's content background).
    cell->setTipHost([weak]() -> platform::ui::View* {
        // Looked up at each tap, not at binding. The result is null when the page is gone or sits
        // in no table, and then no tooltip is shown.
        const auto self = weak.lock();
        platform::ui::View* table = self ? static_cast<GXOnlineWelfareCell&>(*self).ancestorOfKind("TableView") : nullptr;
        return table ? table->superview() : nullptr;
    });
    return cell;
}

void GXOnlineWelfareCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "8") return;
    const auto* model = menuModel<GXOnlineTimeModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    ruleLabel().setText(model->rule_2);
    // Replaces the frame set in the constructor. It ends at 92 + 40 = 132 design units, just above
    // the header at 136.
    ruleLabel().setFrame({L(30), L(92), L(280), L(40)});
    // A missing menu_info becomes an empty list and so shows the notice. The parts hold
    // references, and the fallback info is a temporary, so neither may be kept beyond this call.
    bindOnlineGrid(model->menu_info.value_or(OTMenu_Info{}),
                   {*menuBgView_, menuArray_, *moneyBg_, *moneyLabel_, *countBg_, *countLabel_, *tableView_, nosetLabel(),
                    listArray_, L(12), L(12)});
}

void bindOnlineGrid(const OTMenu_Info& info, const OnlineGridParts& parts) {
    const bool empty = info.list.empty();
    if (empty) parts.nosetLabel.setHidden(false);
    // The casts give the braced list one element type, View*, which the loop needs to deduce it.
    for (platform::ui::View* view : {&parts.header, static_cast<platform::ui::View*>(&parts.moneyBg),
                                     static_cast<platform::ui::View*>(&parts.countBg),
                                     static_cast<platform::ui::View*>(&parts.table)})
        view->setHidden(empty);
    if (empty) return;
    // Set before the title check, so the amounts are refreshed even when the grid keeps its last
    // columns and rows.
    parts.moneyLabel.setAttributedText(amountText("累计充值：", info.total_money, "元", parts.moneyFont));
    parts.countLabel.setAttributedText(amountText("累计在线：", onlineMinutesText(info.online_times), "分钟", parts.countFont));
    if (info.horizontal_title.empty()) return;
    for (size_t i = 0; i < parts.columns.size(); ++i) {
        // With two titles, columns 0 and 1 show and the others hide; titles beyond the last column
        // are ignored.
        const bool titled = i < info.horizontal_title.size();
        parts.columns[i]->setHidden(!titled);
        if (titled) parts.columns[i]->menuLabel().setText(info.horizontal_title[i].title);
    }
    // This is the vector the table's data source reads, so reloadData must follow once it is
    // refilled.
    parts.rows.clear();
    // Each row gets its own shared copy, which cells and claim handlers can hold after info is
    // gone.
    for (const OTMenu_InfoList& row : info.list) parts.rows.push_back(std::make_shared<OTMenu_InfoList>(row));
    parts.table.reloadData();
}

void GXOnlineWelfareCell::describe(nlohmann::json& out) const {
    GiftPageBase::describe(out);
    out["rows"] = listArray_.size();
}

}  // namespace gx
