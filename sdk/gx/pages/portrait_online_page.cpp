// The portrait online-welfare page.
#include "sdk/gx/pages/portrait_online_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Shows the online-time grid of menu 8: a header strip of columns, two plates at the top right,
// and a table of rows below. drawIt builds the views once, with the slot columns hidden, and
// binDataWithEvent hands them all to bindOnlineGrid together with listArray_. The table then reads
// listArray_ through its data source, and rowAt turns a record into a bound cell whose claim goes
// back to the page. `make` has to be used so that drawIt runs before the first bind.
std::shared_ptr<GXPorOnlineWelfareCell> GXPorOnlineWelfareCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorOnlineWelfareCell>(services);
    page->drawIt();
    return page;
}

GXPorOnlineWelfareCell::GXPorOnlineWelfareCell(const GXPageServices& services)
    : PortraitGiftPage(services, std::string(kKind)) {
    setAccessibilityId("gx.porpage.online");
}

// The table is shared and may outlive the page, while its data source captures `this`, so the
// callbacks are dropped here. The test covers a page whose drawIt did not run.
GXPorOnlineWelfareCell::~GXPorOnlineWelfareCell() {
    if (tableView_) tableView_->dataSource = {};
}

// Builds one right-hand plate with a label inside it, returns the plate and hands the label back
// through the reference. The plate's id is the label's id with "Bg" added, so `id` may be moved
// from only after that string is made.
std::shared_ptr<platform::ui::ImageView> GXPorOnlineWelfareCell::plate(double y, std::shared_ptr<platform::ui::Label>& label,
                                                                       std::string id) {
    auto bg = makeView<platform::ui::ImageView>({P(185), P(y), P(159), P(16)});
    bg->setImage(services().kit.images, "GXFUNSDK.bundle/gifts/time_titlebg_right");
    bg->setUserInteractionEnabled(true);
    bg->setAccessibilityId(id + "Bg");
    label = makeView<platform::ui::Label>({0, 0, P(157), P(16)});
    label->setAlignment(platform::ui::TextAlignment::Right);
    label->setFont("FZCuYuan-M03S", P(12));
    label->setTextColor(Color::hex(0xF24242));
    label->setAccessibilityId(std::move(id));
    bg->addSubview(label);
    return bg;
}

void GXPorOnlineWelfareCell::drawIt() {
    PortraitGiftPage::drawIt();
    const GXViewKit& kit = services().kit;
    scrollView_ = makeView<platform::ui::ScrollView>({P(22), P(95), P(325), P(20)});
    scrollView_->setBackgroundColor(Color::hex(0xF6DE9D));
    scrollView_->setRunLoop(&kit.loop);
    // Points, not design units: the strip scrolls only on screens where it is narrower than this.
    scrollView_->setContentSize({320, 25});
    scrollView_->setAccessibilityId("gx.porOnline.header");
    contentView().addSubview(scrollView_);
    auto first = makeView<GXOWMenuView>({0, 0, P(38), P(20)}, kit);
    first->menuLabel().setText("累充(元)");
    first->marginBg().setBackgroundColor(Color::clear());
    scrollView_->addSubview(first);
    for (int i = 0; i < kOnlineSlots; ++i) {
        // The first column is 38 wide, so slot 0 starts at 38, slot 1 at 88 and slot 2 at 138.
        // menuArray_ keeps the columns in slot order, which column(i) and the grid binding rely
        // on.
        auto column = makeView<GXOWMenuView>({P(38 + 50.0 * i), 0, P(50), P(20)}, kit);
        column->setHidden(true);
        column->setAccessibilityId("gx.porOnline.column." + std::to_string(i));
        scrollView_->addSubview(column);
        menuArray_.push_back(column);
    }
    moneyBg_ = plate(30, moneyLabel_, "gx.porOnline.money");
    contentView().addSubview(moneyBg_);
    countBg_ = plate(48, countLabel_, "gx.porOnline.count");
    contentView().addSubview(countBg_);
    const platform::ui::Rect strip = scrollView_->frame();
    // The rule text lies between the count plate and the strip: in a box reaching up beside the
    // plates, a rule broken on two lines ran under the count plate.
    const platform::ui::Rect rule = ruleLabel().frame();
    // In design units the count plate ends at 48 + 16 = 64 and the strip begins at 95, which
    // leaves the rule a box 31 high. The plates and the strip must have their frames by now.
    ruleLabel().setFrame({rule.minX(), countBg_->frame().maxY(), rule.size.width, strip.minY() - countBg_->frame().maxY()});
    auto underline = makeView<platform::ui::View>({strip.minX(), strip.maxY(), P(325), P(2)});
    underline->setBackgroundColor(Color::white());
    contentView().addSubview(underline);

    // The strip ends at 115 and the line under it is 2 high, so the rows start at 117 design
    // units.
    tableView_ = makeView<platform::ui::TableView>({strip.minX(), strip.maxY() + P(2), P(325), P(348)});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&kit.loop);
    tableView_->setRowHeight(P(78));
    tableView_->setEstimatedRowHeight(P(78));
    tableView_->setAccessibilityId("gx.porOnline.rows");
    // The factory holds its own copy of the kit and no pointer to the page, so the destructor need
    // not remove it.
    tableView_->registerCell(std::string(GXPorOWChildCell::kKind),
                             [kit](const std::string& id) { return std::make_shared<GXPorOWChildCell>(kit, id); });
    // Cleared by the destructor.
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(listArray_.size());
    };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
    contentView().addSubview(tableView_);
}

// Dequeues a cell and binds it to the record at `row`. A row outside listArray_ gets the cell back
// unbound, and a failed dequeue or cast gives null. The blocks share ownership of the record, so a
// claim uses the record the cell was bound to even after listArray_ changes; they hold the page
// weakly, so a late tap does nothing.
std::shared_ptr<platform::ui::TableViewCell> GXPorOnlineWelfareCell::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXPorOWChildCell>(
        tableView_->dequeueReusableCell(std::string(GXPorOWChildCell::kKind)));
    if (!cell || row < 0 || static_cast<size_t>(row) >= listArray_.size()) return cell;
    const std::shared_ptr<const OTMenu_InfoList> record = listArray_[static_cast<size_t>(row)];
    cell->binData(record);
    std::weak_ptr<View> weak = weak_from_this();
    cell->setEventHandlerBlock([weak, record](int, const nlohmann::json&) {
        if (const auto self = weak.lock())
            static_cast<GXPorOnlineWelfareCell&>(*self).claim(record->tid, record->tid, "/getprop/online");
    });
    cell->setTipHost([weak]() -> platform::ui::View* {
        const auto self = weak.lock();
        return self ? static_cast<GXPorOnlineWelfareCell&>(*self).tipHost() : nullptr;
    });
    return cell;
}

void GXPorOnlineWelfareCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "8") return;
    const auto* model = menuModel<GXOnlineTimeModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    ruleLabel().setAttributedText(ruleParagraphText(model->rule_2));
    // A model without menu_info is bound as an empty grid, unlike a missing model, which returns
    // above and leaves the page as it was. The grid gets references to the page's own views and to
    // listArray_, so the views must exist by now.
    bindOnlineGrid(model->menu_info.value_or(OTMenu_Info{}),
                   {*scrollView_, menuArray_, *moneyBg_, *moneyLabel_, *countBg_, *countLabel_, *tableView_, nosetLabel(),
                    listArray_, P(11), P(12)});
}

void GXPorOnlineWelfareCell::describe(nlohmann::json& out) const {
    PortraitGiftPage::describe(out);
    out["rows"] = listArray_.size();
}

}  // namespace gx
