// The portrait cumulative-charge page and its tier panel row.
#include "sdk/gx/pages/portrait_total_charge_page.h"

#include "sdk/gx/pages/gift_page_parts.h"
#include "sdk/gx/pages/portrait_privilege_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

// Draws the cumulative-charge page, where an activity menu, a tier panel and two badges show one
// chosen activity. A binding copies the model, settles which activity is shown, fills the rule and
// the badges, then hands the same model and position to the menu and the panel; a choice in the
// menu repeats this for another row. The row class lists that activity's tiers and claims them,
// and the page passes the panel's events on as its own. Countdowns run for the activities that
// have time left, and any that ends asks for a refresh.
GXPorTotalChargeRightCell::GXPorTotalChargeRightCell(const GXPageServices& services)
    : GXPorTotalChargeRightBase(std::string(kKind)), services_(services) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setAccessibilityId("gx.porTotalCharge.panel.row");
    const GXViewKit& kit = services_.kit;
    tableView_ = makeView<platform::ui::TableView>({kit.P(0), kit.P(12), kit.P(290), kit.P(360)});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&kit.loop);
    tableView_->setRowHeight(kit.P(94));
    tableView_->setEstimatedRowHeight(kit.P(94));
    tableView_->setAccessibilityId("gx.porTotalCharge.tiers");
    tableView_->registerCell(std::string(GXTCChildCell::kKind),
                             [kit](const std::string& id) { return std::make_shared<GXTCChildCell>(kit, id); });
    // Cleared by the destructor.
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(listArray_.size());
    };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
    contentView().addSubview(tableView_);
}

// The table is shared and may outlive the row, while its callbacks hold a bare `this`. Emptying
// the data source keeps a surviving table from calling into a destroyed row.
GXPorTotalChargeRightCell::~GXPorTotalChargeRightCell() { tableView_->dataSource = {}; }

void GXPorTotalChargeRightCell::bindViewWithPropsModel(const GXTotalChargeModel& model, int subViewIndex) {
    tcmodel_ = model;
    // Both are emptied before the position is checked, so a position outside the list leaves an
    // empty table and not the tiers of the previous activity.
    listobj_.reset();
    listArray_.clear();
    const std::size_t count = tcmodel_.menu_info ? tcmodel_.menu_info->list.size() : 0;
    if (subViewIndex >= 0 && static_cast<std::size_t>(subViewIndex) < count)
        listobj_ = tcmodel_.menu_info->list[static_cast<std::size_t>(subViewIndex)];
    if (listobj_) {
        for (const TCSBList& tier : listobj_->list) {
            // Each binding makes new tier objects. The title is written to the copy and not to the
            // model, and a handler that still holds a tier from an earlier binding keeps reading
            // unchanged data.
            auto copy = std::make_shared<TCSBList>(tier);
            copy->sendertitle = listobj_->title;
            listArray_.push_back(std::move(copy));
        }
    }
    tableView_->reloadData();
}

std::shared_ptr<platform::ui::TableViewCell> GXPorTotalChargeRightCell::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXTCChildCell>(tableView_->dequeueReusableCell(std::string(GXTCChildCell::kKind)));
    // A row outside the list returns the cell unbound, and a failed cast returns null; neither
    // reaches the list access below.
    if (!cell || row < 0 || static_cast<std::size_t>(row) >= listArray_.size()) return cell;
    const std::shared_ptr<const TCSBList> tier = listArray_[static_cast<std::size_t>(row)];
    cell->binData(tier);
    cell->setAccessibilityId("gx.porTotalCharge.tier." + std::to_string(row));
    // The handlers hold the row weakly, because the row owns the table that holds the cells and a
    // strong pointer would form a cycle. The tier is held strongly, so it stays valid after
    // listArray_ is refilled.
    std::weak_ptr<View> weak = weak_from_this();
    // Whatever the row sends, the claim is for its tier.
    cell->setEventHandlerBlock([weak, tier](int, const nlohmann::json&) {
        if (const auto self = weak.lock()) static_cast<GXPorTotalChargeRightCell&>(*self).claim(*tier);
    });
    cell->setTipHost([weak]() -> platform::ui::View* {
        const auto self = weak.lock();
        return self ? portraitMallWindowOf(*self) : nullptr;
    });
    return cell;
}

GXJHPropsGiftsViewModel& GXPorTotalChargeRightCell::viewModel() {
    // Made at the first claim and kept, so later claims of this row share one view model.
    if (!viewModel_) viewModel_ = std::make_unique<GXJHPropsGiftsViewModel>(services_.client);
    return *viewModel_;
}

void GXPorTotalChargeRightCell::claim(const TCSBList& tier) {
    // Copied before the request so that the refresh names the menu that was claimed, even if the
    // row is bound to another model before the reply.
    const std::string menuId = tcmodel_.menu_id;
    claimReward(viewModel(), services_.client.shower(), menuId, tier.full_id, listobj_ ? listobj_->ID : std::string(),
                userInfo, "/getprop/cumulative", weak_from_this(), [menuId](View& self) {
                    // Copied: the page may be bound again from inside the block.
                    if (const auto block = static_cast<GXPorTotalChargeRightCell&>(self).eventHandlerBlock)
                        block(GXSubviewEventRefresh, menuId);
                });
}

void GXPorTotalChargeRightCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["activity"] = listobj_ ? listobj_->ID : std::string();
    out["tiers"] = listArray_.size();
}

GXPorPrivilegeRightVc::TotalChargeRow portraitTotalChargeRow() {
    return {std::string(GXPorTotalChargeRightCell::kKind),
            [](const GXPageServices& services) -> std::shared_ptr<GXPorTotalChargeRightBase> {
                return std::make_shared<GXPorTotalChargeRightCell>(services);
            }};
}

// Building takes two steps: the constructor leaves the views null and drawIt creates them.
// binDataWithEvent dereferences those views, so pages have to come from here and not from the
// constructor alone.
std::shared_ptr<GXPorTotalChargeCell> GXPorTotalChargeCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorTotalChargeCell>(services);
    page->drawIt();
    return page;
}

GXPorTotalChargeCell::GXPorTotalChargeCell(const GXPageServices& services) : PortraitGiftPage(services, std::string(kKind)) {
    setAccessibilityId("gx.porpage.totalCharge");
}

// Returns the background and hands the label back through `label`. The label is 157 units wide in
// a background of 159, so its right-aligned text ends two units before the edge.
std::shared_ptr<platform::ui::ImageView> GXPorTotalChargeCell::badge(double y, std::shared_ptr<platform::ui::Label>& label,
                                                                     std::string id) {
    auto bg = makeView<platform::ui::ImageView>({P(185), P(y), P(159), P(16)});
    bg->setImage(services().kit.images, "GXFUNSDK.bundle/gifts/time_titlebg_right");
    bg->setUserInteractionEnabled(true);
    bg->setAccessibilityId(id + "Bg");
    label = makeView<platform::ui::Label>({0, 0, P(157), P(16)});
    label->setAlignment(platform::ui::TextAlignment::Right);
    label->setFont("FZCuYuan-M03S", P(11));
    label->setTextColor(Color::rgb(242, 66, 66));
    label->setAccessibilityId(std::move(id));
    bg->addSubview(label);
    return bg;
}

void GXPorTotalChargeCell::drawIt() {
    PortraitGiftPage::drawIt();
    auto& content = contentView();

    PortraitTierViews tier =
        makePortraitTierViews(services(), "gx.porTotalCharge", {}, portraitTotalChargeRow(), {45, 0, 275, 378});
    contentBg_ = std::move(tier.contentBg);
    menuClip_ = std::move(tier.menuClip);
    propsMenuVC_ = std::move(tier.menu);
    rightDataVC_ = std::move(tier.panel);
    content.addSubview(contentBg_);
    // The page owns the menu and the panel, so it outlives their blocks.
    propsMenuVC_->selectBlock = [this](int row) { chooseActivity(row); };
    rightDataVC_->setEventHandlerBlock([this](int type, const nlohmann::json& data) { sendEvent(type, data); });

    moneyBg_ = badge(34, moneyLabel_, "gx.porTotalCharge.money");
    content.addSubview(moneyBg_);
    countBg_ = badge(52, countLabel_, "gx.porTotalCharge.count");
    content.addSubview(countBg_);

    // The rule text ends before the amount badges beside it, so that none of it runs under them.
    const Rect title = titleLabel().frame();
    // The left edge is subtracted from the width, so the text ends at P(185) - P(5) wherever the
    // title starts. This reads the badge's frame and therefore has to follow the badge() calls.
    ruleLabel().setFrame({title.minX(), title.maxY() + P(12), countBg_->frame().minX() - P(5) - title.minX(), P(40)});
}

// The pointer leads into tcmodel_, so it is good only until the next binding replaces the model.
// Null covers a missing list, a negative index and one past the end.
const TCList* GXPorTotalChargeCell::activityAt(int index) const {
    if (!tcmodel_.menu_info || index < 0) return nullptr;
    const auto& activities = tcmodel_.menu_info->list;
    return static_cast<std::size_t>(index) < activities.size() ? &activities[static_cast<std::size_t>(index)] : nullptr;
}

void GXPorTotalChargeCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) {
    if (menuId != "6") return;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXTotalChargeModel>(&found->second);
    // Data for another menu, or without a model of this type, returns here and leaves the earlier
    // binding on screen. The binding number is taken after these checks, so such a call does not
    // cancel work already posted.
    if (!model) return;
    const std::uint64_t binding = beginBinding();
    tcmodel_ = *model;
    bindCommon(tcmodel_.menu_id, tcmodel_.day_gift_get, tcmodel_.rule_1, tcmodel_.title);

    const std::size_t count = tcmodel_.menu_info ? tcmodel_.menu_info->list.size() : 0;
    const bool empty = count == 0;
    nosetLabel().setHidden(!empty);
    contentBg_->setHidden(empty);
    moneyBg_->setHidden(empty);
    countBg_->setHidden(empty);
    // Has to return before activityAt is dereferenced below, since it gives null when there are no
    // activities.
    if (empty) {
        listModel_.reset();
        currentindex_ = 0;
        return;
    }
    // With three activities, position 2 is kept, while 3 and -1 both become 0 and are reported to
    // the window further down.
    const bool pastEnd = subViewIndex < 0 || static_cast<std::size_t>(subViewIndex) >= count;
    currentindex_ = pastEnd ? 0 : subViewIndex;
    listModel_ = *activityAt(currentindex_);
    switchingData(*listModel_);
    propsMenuVC_->setDataType(6);
    propsMenuVC_->setTotalChargeModel(tcmodel_, currentindex_);
    rightDataVC_->setUserInfo(userInfo);
    rightDataVC_->bindViewWithPropsModel(tcmodel_, 6, currentindex_);

    if (pastEnd) {
        // The window keeps the position for the next refresh; it is told after this binding, when
        // the content table has handed the page its blocks.
        std::weak_ptr<View> weak = weak_from_this();
        services().kit.loop.post([weak, binding] {
            const auto self = weak.lock();
            auto* page = static_cast<GXPorTotalChargeCell*>(self.get());
            // Skips the report if the page is gone or has been bound again since, as the newer
            // binding has settled its own position.
            if (!page || !page->isBinding(binding)) return;
            if (const auto block = page->selectBlock) block(0);
        });
    }
}

// Runs when the menu reports a tap. The model stays as bound; only the position, the rule, the
// badges and the panel change, and a row outside the list changes nothing.
void GXPorTotalChargeCell::chooseActivity(int row) {
    const TCList* activity = activityAt(row);
    if (!activity) return;
    currentindex_ = row;
    listModel_ = *activity;
    switchingData(*listModel_);
    rightDataVC_->bindViewWithPropsModel(tcmodel_, 6, row);
    // Told last, and through a copy of the block: if the block binds the page again, `activity`
    // would point into a replaced model and selectBlock itself might be reassigned while running.
    if (const auto block = selectBlock) block(row);
}

void GXPorTotalChargeCell::switchingData(const TCList& activity) {
    ruleLabel().setAttributedText(ruleParagraphText(activity.content));
    moneyLabel_->setAttributedText(amountText("累计充值：", activity.total_money, "元", P(11)));
    // An activity without an end time hides the whole badge. For a timed one the badge is visible
    // at once and its text follows with the countdown's progress calls.
    const bool timed = activity.refresh_time > 0;
    countLabel_->setHidden(!timed);
    countBg_->setHidden(!timed);
    if (!tcmodel_.menu_info) return;

    std::weak_ptr<View> weak = weak_from_this();
    const std::string shown = activity.ID;
    for (const TCList& each : tcmodel_.menu_info->list) {
        // Menu "6", title "A" and ID "12" give "6-A12". The member is set before the untimed ones
        // are skipped, so after the loop it holds the last activity's key, whether or not that one
        // counts down.
        const std::string key = tcmodel_.menu_id + "-" + each.title + each.ID;
        timeKey_ = key;
        if (each.refresh_time <= 0) continue;
        // Restarted from the bound model at every choice and binding, with handlers for the activity
        // shown now: only its own countdown writes the badge.
        const bool own = each.ID == shown;
        services().countdown.time(
            static_cast<double>(clampServerSeconds(each.refresh_time)),
            [weak, own](double remaining) {
                const auto self = weak.lock();
                if (!self || !own) return;
                auto& page = static_cast<GXPorTotalChargeCell&>(*self);
                const std::string text = totalChargeCountdownText(remaining);
                // Has to equal the opening of the text from totalChargeCountdownText. The opening
                // is cut off by its byte length and passed separately to amountText; a text
                // shorter than it would make substr throw.
                const std::string prefix = "活动结束：";
                page.countLabel_->setHidden(false);
                page.countLabel_->setAttributedText(
                    amountText(prefix, std::string_view(text).substr(prefix.size()), "", page.P(12)));
            },
            [weak, shown](const std::string&) {
                if (const auto self = weak.lock()) static_cast<GXPorTotalChargeCell&>(*self).sendEvent(GXSubviewEventRefresh, shown);
            },
            key);
    }
}

void GXPorTotalChargeCell::describe(nlohmann::json& out) const {
    PortraitGiftPage::describe(out);
    out["currentindex"] = currentindex_;
    out["timeKey"] = timeKey_;
    out["activity"] = listModel_ ? listModel_->ID : std::string();
}

void addPortraitTotalChargePage(PortraitPageTable& pages) {
    pages.add(6, GXPorTotalChargeCell::kKind, [](const GXPageServices& services) -> std::shared_ptr<GXPorContentGiftCell> {
        return GXPorTotalChargeCell::make(services);
    });
}

}  // namespace gx
