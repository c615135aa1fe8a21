// The limited-time gift page.
#include "sdk/gx/pages/limit_time_page.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

GXLimiltTimeGiftCell::GXLimiltTimeGiftCell(const GXPageServices& services) : GiftPageBase(services, kKind) {
    countLabel_ = makeView<platform::ui::Label>({L(280), L(65), L(200), L(25)});
    countLabel_->setTextColor(Color::rgb(242, 66, 66));
    countLabel_->setAlignment(platform::ui::TextAlignment::Right);
    countLabel_->setFont("FZCuYuan-M03S", L(12));
    countLabel_->setAccessibilityId("gx.limitTime.count");
    contentView().addSubview(countLabel_);

    const double x = titleLeftLine().frame().minX();
    const double y = ruleLabel().frame().maxY();
    tableView_ = makeView<platform::ui::TableView>({x, y, L(545) - x - L(65), L(367) - y});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&services.kit.loop);
    tableView_->setRowHeight(L(100));
    tableView_->setEstimatedRowHeight(L(100));
    tableView_->setAccessibilityId("gx.limitTime.packs");
    const GXViewKit kit = services.kit;
    const ShowMessage show = services.client.shower();
    tableView_->registerCell(std::string(GXTimeLimitChildCell::kKind), [kit, show](const std::string& id) {
        return std::make_shared<GXTimeLimitChildCell>(kit, show, id);
    });
    // The table is this page's own, so it never outlives the page's callbacks.
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) { return static_cast<int>(packs_.size()); };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView&, platform::ui::IndexPath path) {
        return rowAt(path.row);
    };
    contentView().addSubview(tableView_);
}

std::shared_ptr<platform::ui::TableViewCell> GXLimiltTimeGiftCell::rowAt(int row) {
    auto cell = std::dynamic_pointer_cast<GXTimeLimitChildCell>(
        tableView_->dequeueReusableCell(std::string(GXTimeLimitChildCell::kKind)));
    if (!cell || row < 0 || static_cast<size_t>(row) >= packs_.size()) return cell;
    std::weak_ptr<View> weak = weak_from_this();
    cell->setSelectBlock([weak] {
        if (const auto self = weak.lock()) static_cast<GXLimiltTimeGiftCell&>(*self).tableView_->reloadData();
    });
    cell->binData(packs_[static_cast<size_t>(row)]);
    cell->setEventHandlerBlock([weak](int type, const nlohmann::json& data) {
        if (const auto self = weak.lock()) static_cast<GXLimiltTimeGiftCell&>(*self).sendEvent(type, data);
    });
    cell->setTipHost([weak]() -> platform::ui::View* {
        const auto self = weak.lock();
        return self ? &static_cast<GXLimiltTimeGiftCell&>(*self).contentView() : nullptr;
    });
    return cell;
}

void GXLimiltTimeGiftCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "2") return;
    const auto* model = menuModel<GXTimeLimitGiftModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    ruleLabel().setText(model->rule_2);
    packs_.clear();
    const std::vector<TLList> empty;
    const auto& list = model->menu_info ? model->menu_info->list : empty;
    for (const TLList& pack : list) packs_.push_back(std::make_shared<TimeLimitPack>(pack));
    if (packs_.empty()) {
        nosetLabel().setHidden(false);
        tableView_->setHidden(true);
        tableView_->reloadData();
        return;
    }
    tableView_->setHidden(false);
    nosetLabel().setHidden(true);
    tableView_->reloadData();
    const auto seconds = limitTimeRefreshSeconds(model->menu_info->refresh_time);
    if (!seconds) return;
    std::weak_ptr<View> weak = weak_from_this();
    const std::string refreshMenu = model->menu_id;
    services().countdown.time(
        *seconds,
        [weak](double remaining) {
            if (const auto self = weak.lock())
                static_cast<GXLimiltTimeGiftCell&>(*self).countLabel_->setText(limitTimeCountdownText(remaining));
        },
        [weak, refreshMenu](const std::string&) {
            if (const auto self = weak.lock()) static_cast<GXLimiltTimeGiftCell&>(*self).sendEvent(GXSubviewEventRefresh, refreshMenu);
        },
        model->menu_id + "-timeLimit");
}

void GXLimiltTimeGiftCell::describe(nlohmann::json& out) const {
    GiftPageBase::describe(out);
    out["packs"] = packs_.size();
}

}  // namespace gx
