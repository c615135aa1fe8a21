// The cumulative-charge page.
#include "sdk/gx/pages/total_charge_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

// Hands the label back through `label` so the page can write to it later; the plate holds it as a
// subview too. The label is 10 narrower than the plate, which keeps the right-aligned text off the
// edge. `id` is moved from last, after the plate's own id has been made from it.
std::shared_ptr<platform::ui::ImageView> amountPlate(const GXViewKit& kit, double y,
                                                     std::shared_ptr<platform::ui::Label>& label, std::string id) {
    auto plate = makeView<platform::ui::ImageView>({kit.L(321), y, kit.L(159), kit.L(20)});
    plate->setImage(kit.images, "GXFUNSDK.bundle/gifts/time_titlebg_right");
    plate->setUserInteractionEnabled(true);
    plate->setAccessibilityId(id + "Bg");
    label = makeView<platform::ui::Label>({0, 0, kit.L(149), kit.L(20)});
    label->setAlignment(platform::ui::TextAlignment::Right);
    label->setFont("FZCuYuan-M03S", kit.L(12));
    label->setTextColor(Color::hex(0xF24242));
    label->setAccessibilityId(std::move(id));
    plate->addSubview(label);
    return plate;
}

// Builds all the views once and leaves the content to binDataWithEvent. The rule text, both amount
// plates and the table share a right edge at 480: 545 - 65 for the rule and table, 321 + 159 for
// the plates.
GXTotalChargeCell::GXTotalChargeCell(const GXPageServices& services) : GiftPageBase(services, kKind) {
    const GXViewKit& kit = services.kit;
    const platform::ui::Rect title = titleLabel().frame();
    ruleLabel().setFrame({title.minX(), title.maxY() + L(5), L(545) - title.minX() - L(65), L(25)});

    scrollView_ = makeView<platform::ui::ScrollView>({title.minX() + L(12), L(120), L(479), L(23)});
    scrollView_->setRunLoop(&kit.loop);
    scrollView_->setContentSize({L(479), L(23)});
    scrollView_->setAccessibilityId("gx.totalCharge.tabs");
    contentView().addSubview(scrollView_);
    // The tabs are a fixed set that bindings fill and show. The first starts out selected, so the
    // first binding already finds a tab to open.
    for (int i = 0; i < kTotalChargeTabs; ++i) {
        auto tab = makeView<GXTCMenuBtn>({L(78.0 * i), 0, L(78), L(23)}, kit);
        tab->setHidden(true);
        tab->setSelected(i == 0);
        tab->setAccessibilityId("gx.totalCharge.tab." + std::to_string(i));
        // The tabs are this page's own.
        tab->addTarget(platform::ui::ControlEvent::TouchUpInside,
                       [this](platform::ui::Control& control) { tapTCPropsView(static_cast<GXTCMenuBtn&>(control)); });
        scrollView_->addSubview(tab);
        menuArray_.push_back(tab);
    }
    moneyBg_ = amountPlate(kit, L(76), moneyLabel_, "gx.totalCharge.money");
    contentView().addSubview(moneyBg_);
    // The second plate starts at 76 + 20 + 2 = 98 and ends at 118, just above the tab strip at
    // 120. Taller plates would run into the tabs.
    countBg_ = amountPlate(kit, moneyBg_->frame().maxY() + L(2), countLabel_, "gx.totalCharge.count");
    contentView().addSubview(countBg_);

    const double x = titleLeftLine().frame().minX();
    const double y = scrollView_->frame().maxY();
    // The table takes the height left under the strip: from 120 + 23 = 143 down to 367, or 224, a
    // little over two rows of 94.
    tableView_ = makeView<platform::ui::TableView>({x, y, L(545) - x - L(65), L(367) - y});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&kit.loop);
    tableView_->setRowHeight(L(94));
    tableView_->setEstimatedRowHeight(L(94));
    tableView_->setAccessibilityId("gx.totalCharge.tiers");
    tableView_->registerCell(std::string(GXTCChildCell::kKind),
                             [kit](const std::string& id) { return std::make_shared<GXTCChildCell>(kit, id); });
    // The row count and rowAt both read listArray_, so each change to that list must be followed
    // by reloadData.
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(listArray_.size());
    };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
    contentView().addSubview(tableView_);
}

std::shared_ptr<platform::ui::TableViewCell> GXTotalChargeCell::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXTCChildCell>(tableView_->dequeueReusableCell(std::string(GXTCChildCell::kKind)));
    // A row outside the list gets its cell back unbound.
    if (!cell || row < 0 || static_cast<size_t>(row) >= listArray_.size()) return cell;
    // The row's handler shares ownership of this tier, so a claim names the tier the row was bound
    // to even after listArray_ has been rebuilt.
    const std::shared_ptr<const TCSBList> tier = listArray_[static_cast<size_t>(row)];
    cell->binData(tier);
    std::weak_ptr<View> weak = weak_from_this();
    // Whatever the row sends, the claim is for its tier and the activity selected now.
    cell->setEventHandlerBlock([weak, tier](int, const nlohmann::json&) {
        const auto self = weak.lock();
        if (!self) return;
        auto& page = static_cast<GXTotalChargeCell&>(*self);
        page.claim(tier->full_id, page.selectList_ ? page.selectList_->ID : std::string(), "/getprop/cumulative");
    });
    cell->setTipHost([weak]() -> platform::ui::View* {
        const auto self = weak.lock();
        return self ? static_cast<GXTotalChargeCell&>(*self).ancestorOfKind("TableView") : nullptr;
    });
    return cell;
}

// Shows a new reply while keeping the tab the user had open. Another menu, or a table without this
// menu's model, leaves the page as it was.
void GXTotalChargeCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "6") return;
    const auto* model = menuModel<GXTotalChargeModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    // Gives the reference below an empty list to refer to when the reply has no menu_info; it must
    // live as long as `activities`.
    const std::vector<TCList> none;
    const auto& activities = model->menu_info ? model->menu_info->list : none;
    const bool empty = activities.empty();
    if (empty) nosetLabel().setHidden(false);
    // This shows the countdown plate again whatever the activity's time is, so it has to run
    // before tapTCPropsView, which hides the plate for an activity without time left.
    for (platform::ui::View* view : {static_cast<platform::ui::View*>(scrollView_.get()), static_cast<platform::ui::View*>(moneyBg_.get()),
                                     static_cast<platform::ui::View*>(countBg_.get()), static_cast<platform::ui::View*>(tableView_.get())})
        view->setHidden(empty);
    if (empty) {
        // Nothing is left to claim under.
        selectList_.reset();
        listArray_.clear();
        tableView_->reloadData();
        return;
    }
    scrollView_->setContentSize({L(78.0 * static_cast<double>(activities.size())), L(28)});
    // Countdowns are collected here and started after the tabs are settled, because a tick checks
    // which tab is selected before it writes.
    std::vector<std::pair<std::shared_ptr<const TCList>, int>> timed;
    for (int i = 0; i < kTotalChargeTabs; ++i) {
        GXTCMenuBtn& tab = *menuArray_[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) >= activities.size()) {
            tab.setHidden(true);
            break;
        }
        // The tab and the countdown share this copy, which outlives the reply's menu table.
        auto activity = std::make_shared<const TCList>(activities[static_cast<size_t>(i)]);
        tab.setHidden(false);
        tab.setModel(activity);
        if (activity->refresh_time > 0) timed.emplace_back(activity, i);
        // Opening the selected tab again replaces its tiers, rule and amount with those of the new
        // reply. The model must already be set, since tapTCPropsView reads it from the tab.
        if (tab.selected()) tapTCPropsView(tab);
    }
    // The selected tab's activity is gone from this reply: the first one is shown instead, so a
    // claim never names an activity the server no longer lists.
    if (static_cast<size_t>(selectedTab()) >= activities.size()) tapTCPropsView(*menuArray_.front());
    for (const auto& [activity, index] : timed) startCountdown(activity, index);
}

// Serves both a user's tap and a binding. The highlight moves first; a tab without a model then
// changes nothing else. The countdown text isn't written here but by the tick of the selected tab.
void GXTotalChargeCell::tapTCPropsView(GXTCMenuBtn& tab) {
    for (const auto& each : menuArray_) each->setSelected(each.get() == &tab);
    const TCList* model = tab.model();
    if (!model) return;
    // Claims read the activity id from here at the moment of the tap, so this must change together
    // with listArray_.
    selectList_ = std::make_shared<const TCList>(*model);
    ruleLabel().setText(model->content);
    listArray_.clear();
    for (const TCSBList& tier : model->list) {
        // New copies are made so that the activity's title can be added for the row's heading
        // without touching the tab's model, and so that tiers held by earlier row handlers stay
        // unchanged.
        auto copy = std::make_shared<TCSBList>(tier);
        copy->sendertitle = model->title;
        listArray_.push_back(std::move(copy));
    }
    tableView_->reloadData();
    moneyLabel_->setAttributedText(amountText("累计充值：", model->total_money, "元", L(12)));
    // A finished activity (no time, or a time already past) has no countdown to show.
    countBg_->setHidden(model->refresh_time <= 0);
    countLabel_->setHidden(model->refresh_time <= 0);
}

int GXTotalChargeCell::selectedTab() const {
    for (size_t i = 0; i < menuArray_.size(); ++i)
        if (menuArray_[i]->selected()) return static_cast<int>(i);
    return 0;
}

// Several activities may count down at once, each with its own key: menu "6", ID "12" and title
// "A" give "6-12A". The callbacks hold the page weakly, so a countdown that outlives it does
// nothing.
void GXTotalChargeCell::startCountdown(const std::shared_ptr<const TCList>& activity, int tabIndex) {
    std::weak_ptr<View> weak = weak_from_this();
    const std::string id = activity->ID;
    services().countdown.time(
        static_cast<double>(clampServerSeconds(activity->refresh_time)),
        [weak, tabIndex](double remaining) {
            const auto self = weak.lock();
            if (!self) return;
            auto& page = static_cast<GXTotalChargeCell&>(*self);
            if (remaining <= 0) {
                page.countLabel_->setHidden(true);
                page.countBg_->setHidden(true);
                return;
            }
            // All the countdowns share one label, so an activity whose tab isn't selected must not
            // write to it.
            if (!page.menuArray_[static_cast<size_t>(tabIndex)]->selected()) return;
            const std::string text = totalChargeCountdownText(remaining);
            const std::string prefix = "活动结束：";
            // The prefix and the time are passed apart. The cut counts bytes and relies on both
            // prefixes being identical. With half a second left the text is the bare prefix and
            // the cut yields an empty string.
            page.countLabel_->setAttributedText(amountText(prefix, text.substr(prefix.size()), "", page.L(12)));
        },
        [weak, id](const std::string&) {
            // When the time is up, the page sends a refresh event with the activity's id.
            if (const auto self = weak.lock()) static_cast<GXTotalChargeCell&>(*self).sendEvent(GXSubviewEventRefresh, id);
        },
        pageMenuId() + "-" + activity->ID + activity->title);
}

void GXTotalChargeCell::describe(nlohmann::json& out) const {
    GiftPageBase::describe(out);
    out["activity"] = selectList_ ? selectList_->ID : std::string();
}

}  // namespace gx
