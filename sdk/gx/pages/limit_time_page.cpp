// The limited-time gift page.
#include "sdk/gx/pages/limit_time_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Turns the server's limited-time packs into rows, with a refresh countdown beside them, for the
// page of menu 2. LimitTimePacks::bind builds one shared TimeLimitPack per record, shows the table
// or the notice, and starts the countdown; rowAt then hands each pack to a reused row on demand. A
// choice made in a row changes the shared pack, and the row's select block reloads the table to
// show it. The page must call setHooks before bind, because the countdown and the rows take copies
// of the hooks.
LimitTimePacks::LimitTimePacks(const GXPageServices& services, const platform::ui::Rect& frame, double rowHeight)
    : services_(services), tableView_(makeView<platform::ui::TableView>(frame)) {
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&services.kit.loop);
    tableView_->setRowHeight(rowHeight);
    tableView_->setEstimatedRowHeight(rowHeight);
    tableView_->setAccessibilityId("gx.limitTime.packs");
    const GXViewKit kit = services.kit;
    const ShowMessage show = services.client.shower();
    // The factory captures copies instead of this, so unlike the data source it needs no clearing
    // in the destructor.
    tableView_->registerCell(std::string(GXTimeLimitChildCell::kKind), [kit, show](const std::string& id) {
        return std::make_shared<GXTimeLimitChildCell>(kit, show, id);
    });
    // Cleared when this goes, so the table never calls into a gone owner.
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) { return static_cast<int>(packs_.size()); };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
}

// table() gives out shared ownership, so the table can outlive this object while its data source
// still captures this.
LimitTimePacks::~LimitTimePacks() { tableView_->dataSource = {}; }

std::shared_ptr<platform::ui::TableViewCell> LimitTimePacks::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXTimeLimitChildCell>(
        tableView_->dequeueReusableCell(std::string(GXTimeLimitChildCell::kKind)));
    // A row outside packs_ returns the cell as dequeued, with nothing bound to it.
    if (!cell || row < 0 || static_cast<size_t>(row) >= packs_.size()) return cell;
    // The block is stored in a cell of this same table, so a strong pointer here could keep the
    // table alive through its own cells.
    std::weak_ptr<platform::ui::TableView> table = tableView_;
    cell->setSelectBlock([table] {
        if (const auto shown = table.lock()) shown->reloadData();
    });
    cell->binData(packs_[static_cast<size_t>(row)]);
    cell->setEventHandlerBlock(hooks_.send);
    cell->setTipHost(hooks_.tipHost);
    return cell;
}

void LimitTimePacks::bind(const GXTimeLimitGiftModel& model, platform::ui::Label& nosetLabel) {
    packs_.clear();
    const std::vector<TLList> empty;
    // A model without menu_info counts as an empty list. The fallback is a named local because
    // list stays a reference to it.
    const auto& list = model.menu_info ? model.menu_info->list : empty;
    for (const TLList& pack : list) packs_.push_back(std::make_shared<TimeLimitPack>(pack));
    if (packs_.empty()) {
        nosetLabel.setHidden(false);
        tableView_->setHidden(true);
        tableView_->reloadData();
        return;
    }
    tableView_->setHidden(false);
    nosetLabel.setHidden(true);
    tableView_->reloadData();
    // The early return above covers a missing menu_info, so it can be dereferenced here.
    const auto seconds = limitTimeRefreshSeconds(model.menu_info->refresh_time);
    if (!seconds) return;
    // The refresh fires long after this call, so the menu id is copied out of the model.
    const std::string refreshMenu = model.menu_id;
    // Both callbacks capture copies of the hooks and not this. For menu 2 the countdown's key is
    // "2-timeLimit".
    services_.countdown.time(
        *seconds, [text = hooks_.countText](double remaining) { if (text) text(limitTimeCountdownText(remaining)); },
        [send = hooks_.send, refreshMenu](const std::string&) { if (send) send(GXSubviewEventRefresh, refreshMenu); },
        model.menu_id + "-timeLimit");
}

GXLimiltTimeGiftCell::GXLimiltTimeGiftCell(const GXPageServices& services)
    : GiftPageBase(services, kKind),
      packs_(services,
             [&] {
                 // Only parts built by GiftPageBase may be used here, since countLabel_ is still
                 // null. In design units the table's right edge is 545 - 65 = 480, whatever x is.
                 const double x = titleLeftLine().frame().minX();
                 const double y = ruleLabel().frame().maxY();
                 return platform::ui::Rect{x, y, L(545) - x - L(65), L(367) - y};
             }(),
             services.kit.L(100)) {
    // The right edge is 280 + 200 = 480 design units, in line with the table's.
    countLabel_ = makeView<platform::ui::Label>({L(280), L(65), L(200), L(25)});
    countLabel_->setTextColor(Color::rgb(242, 66, 66));
    countLabel_->setAlignment(platform::ui::TextAlignment::Right);
    countLabel_->setFont("FZCuYuan-M03S", L(12));
    countLabel_->setAccessibilityId("gx.limitTime.count");
    contentView().addSubview(countLabel_);
    contentView().addSubview(packs_.table());
}

void GXLimiltTimeGiftCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "2") return;
    const auto* model = menuModel<GXTimeLimitGiftModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    ruleLabel().setText(model->rule_2);
    // Rows and countdown keep these hooks and may call them after the page is gone; then send and
    // countText do nothing and tipHost gives null.
    std::weak_ptr<View> weak = weak_from_this();
    packs_.setHooks({[weak](int type, const nlohmann::json& data) {
                         if (const auto self = weak.lock()) static_cast<GXLimiltTimeGiftCell&>(*self).sendEvent(type, data);
                     },
                     [weak]() -> platform::ui::View* {
                         const auto self = weak.lock();
                         return self ? &static_cast<GXLimiltTimeGiftCell&>(*self).contentView() : nullptr;
                     },
                     [weak](const std::string& text) {
                         if (const auto self = weak.lock()) static_cast<GXLimiltTimeGiftCell&>(*self).countLabel_->setText(text);
                     }});
    packs_.bind(*model, nosetLabel());
}

void GXLimiltTimeGiftCell::describe(nlohmann::json& out) const {
    GiftPageBase::describe(out);
    out["packs"] = packs_.packs().size();
}

}  // namespace gx
