// The limited-buy page and its pack rows.
#include "sdk/gx/pages/limit_buy_page.h"

#include "sdk/gx/views/prop_buttons.h"

#include <cmath>
#include <cstdio>

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;
using platform::ui::Rect;

namespace {

constexpr const char* kLimitBuyMenu = "7";

std::string twoDigits(std::int64_t value) {
    const std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::string limitBuyTimeText(double seconds) {
    const auto r = static_cast<std::int64_t>(std::clamp(std::trunc(seconds), -9e15, 9e15));
    return twoDigits((r / 3600) % 24) + ":" + twoDigits((r / 60) % 60) + ":" + twoDigits(r % 60);
}

GXLimitBuyChildCell::GXLimitBuyChildCell(const GXPageServices& services)
    : TableViewCell(std::string(kKind)), services_(services) {
    setSelectionStyle(platform::ui::CellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    const auto design = [this](double x, double y, double w, double h) { return Rect{L(x), L(y), L(w), L(h)}; };

    contentBg_ = makeView<platform::ui::ImageView>(design(0, 0, 465, 105));
    contentBg_->setImage(services_.kit.images, "GXFUNSDK.bundle/gifts/limitbuy_cellbg");
    contentBg_->setUserInteractionEnabled(true);
    addSubview(contentBg_);

    titleLabel_ = makeView<platform::ui::Label>(design(10, 20, 80, 40));
    titleLabel_->setAlignment(platform::ui::TextAlignment::Center);
    titleLabel_->setFont("YouSheBiaoTiHei", L(12));
    titleLabel_->setTextColor(Color::rgb(0x55, 0x35, 0x3D));
    titleLabel_->setAccessibilityId("gx.limitbuy.pack.name");
    contentBg_->addSubview(titleLabel_);

    countLabel_ = makeView<platform::ui::Label>(Rect{L(10), titleLabel_->frame().maxY(), L(80), L(20)});
    countLabel_->setAlignment(platform::ui::TextAlignment::Center);
    countLabel_->setFont("FZCuYuan-M03S", L(12));
    countLabel_->setTextColor(Color::rgb(0xF2, 0x42, 0x42));
    countLabel_->setAccessibilityId("gx.limitbuy.pack.countdown");
    contentBg_->addSubview(countLabel_);

    scrollView_ = makeView<platform::ui::ScrollView>(design(90, 25, 270, 65));
    scrollView_->setRunLoop(&services_.kit.loop);
    scrollView_->setAccessibilityId("gx.limitbuy.pack.items");
    addSubview(scrollView_);

    getBtn_ = makeView<platform::ui::Button>(design(375, 40, 75, 26));
    getBtn_->setFont("YouSheBiaoTiHei", L(12));
    // The row owns the button, so it outlives the action.
    getBtn_->addTarget(platform::ui::ControlEvent::TouchUpInside, [this](auto&) { getBtnClick(); });
    getBtn_->setAccessibilityId("gx.limitbuy.pack.buy");
    addSubview(getBtn_);
}

void GXLimitBuyChildCell::binData(const List& pack) {
    listmodel_ = pack;
    titleLabel_->setText(pack.good_name);

    const std::string key = std::string(kLimitBuyMenu) + "-" + pack.good_id + pack.good_name + "xg";
    // A row bound to another pack drops the time it showed for the earlier one.
    if (key != timeKey_) countLabel_->setText("");
    timeKey_ = key;
    const std::int64_t left = clampServerSeconds(pack.lost_time);
    if (left < 1 || pack.is_buy != 0) {
        services_.countdown.cancelTimer(key);
    } else {
        std::weak_ptr<View> weak = weak_from_this();
        services_.countdown.time(
            static_cast<double>(left),
            [weak, key](double remaining) {
                const auto self = weak.lock();
                auto* row = static_cast<GXLimitBuyChildCell*>(self.get());
                if (row && row->timeKey_ == key) row->countLabel_->setText(limitBuyTimeText(remaining));
            },
            [weak, name = pack.good_name](const std::string&) {
                if (const auto self = weak.lock())
                    static_cast<GXLimitBuyChildCell&>(*self).send(GXSubviewEventRefresh, name);
            },
            key);
    }

    auto& images = services_.kit.images;
    if (pack.is_buy == 1) {
        getBtn_->setUserInteractionEnabled(false);
        getBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_btn_disabled");
        getBtn_->setAttributedTitle(plainTitle("已购买", L(12), Color::rgb(0x79, 0x5E, 0x18)));
    } else {
        getBtn_->setUserInteractionEnabled(true);
        getBtn_->setBackgroundImage(images, "GXFUNSDK.bundle/gifts/time_btn_normal");
        getBtn_->setAttributedTitle(outlinedTitle(pack.money + "元购买", L(12)));
    }

    while (!scrollView_->subviews().empty()) scrollView_->subviews().back()->removeFromSuperview();
    for (std::size_t i = 0; i < pack.items.size(); ++i) {
        auto tile = makeView<GXJHPropsButton>(Rect{L(60.0 * static_cast<double>(i)), 0, L(56), L(65)}, services_.kit);
        tile->setUserInteractionEnabled(false);
        tile->setAccessibilityId("gx.limitbuy.pack.item." + std::to_string(i));
        tile->setModel(std::make_shared<const Items>(pack.items[i]));
        scrollView_->addSubview(tile);
    }
    scrollView_->setContentSize({L(60) * static_cast<double>(pack.items.size()), L(65)});
}

void GXLimitBuyChildCell::getBtnClick() {
    send(GXSubviewEventBuy, {{"remarks", listmodel_.good_id},
                             {"good_id", listmodel_.good_id},
                             {"money", listmodel_.money},
                             {"title", listmodel_.good_name}});
}

void GXLimitBuyChildCell::send(int type, const nlohmann::json& data) const {
    if (eventHandler_) eventHandler_(type, data);
}

void GXLimitBuyChildCell::describe(nlohmann::json& out) const {
    TableViewCell::describe(out);
    out["timeKey"] = timeKey_;
}

GXJHLimitBuyCell::GXJHLimitBuyCell(const GXPageServices& services) : GXRightViewCell(services, std::string(kKind)) {
    drawIt();
}

void GXJHLimitBuyCell::drawIt() {
    const auto& kit = services().kit;
    auto& content = contentView();

    tableView_ = makeView<platform::ui::TableView>(Rect{titleLeftLine().frame().minX(), L(130), L(465), L(207)});
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::ui::SeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setBounces(false);
    tableView_->setRunLoop(&kit.loop);
    tableView_->setEstimatedRowHeight(L(105));
    tableView_->setAccessibilityId("gx.limitbuy.packs");
    // The page owns the table, so it outlives the table's callbacks.
    tableView_->registerCell(std::string(GXLimitBuyChildCell::kKind),
                             [this](const std::string&) { return std::make_shared<GXLimitBuyChildCell>(services()); });
    tableView_->dataSource.numberOfRows = [this](platform::ui::TableView&, int) {
        return static_cast<int>(listArray_.size());
    };
    tableView_->delegate.heightForRow = [this](platform::ui::TableView&, platform::ui::IndexPath) { return L(105); };
    tableView_->dataSource.cellForRow = [this](platform::ui::TableView& table, platform::ui::IndexPath path) {
        auto row = std::dynamic_pointer_cast<GXLimitBuyChildCell>(
            table.dequeueReusableCell(std::string(GXLimitBuyChildCell::kKind)));
        if (!row || path.row < 0 || static_cast<std::size_t>(path.row) >= listArray_.size())
            return std::static_pointer_cast<platform::ui::TableViewCell>(row);
        row->binData(listArray_[static_cast<std::size_t>(path.row)]);
        row->setAccessibilityId("gx.limitbuy.pack." + std::to_string(path.row));
        std::weak_ptr<View> weak = weak_from_this();
        row->setEventHandlerBlock([weak](int type, const nlohmann::json& data) {
            if (const auto self = weak.lock()) static_cast<GXJHLimitBuyCell&>(*self).sendEvent(type, data);
        });
        return std::static_pointer_cast<platform::ui::TableViewCell>(row);
    };
    content.addSubview(tableView_);

    bottomTipBg_ = makeView<platform::ui::ImageView>(Rect{L(150), L(341), L(217), L(8)});
    bottomTipBg_->setImage(kit.images, "GXFUNSDK.bundle/gifts/limitbuy_bottombg");
    bottomTipBg_->setUserInteractionEnabled(true);
    bottomTipBg_->setAccessibilityId("gx.limitbuy.bottom");
    content.addSubview(bottomTipBg_);

    nolistLabel_ = makeView<platform::ui::Label>(Rect{L(150), L(180), L(480), L(46)});
    nolistLabel_->setAlignment(platform::ui::TextAlignment::Left);
    nolistLabel_->setFont("FZLanTingKanHei-R-GBK", L(12));
    nolistLabel_->setTextColor(Color::rgb(0x88, 0x62, 0x45));
    nolistLabel_->setAttributedText(iconNotice(kit, kLevelGate));
    nolistLabel_->setAccessibilityId("gx.limitbuy.levelGate");
    content.addSubview(nolistLabel_);
}

void GXJHLimitBuyCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != kLimitBuyMenu) return;
    ++binding_;
    const auto found = data.find(menuId);
    const auto* model = found == data.end() ? nullptr : std::get_if<GXJHPropsModel>(&found->second);
    model_ = model ? *model : GXJHPropsModel{};

    const bool taken = model_.day_gift_get != 0;
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t binding = binding_;
    services().kit.loop.post([weak, taken, binding] {
        const auto self = weak.lock();
        auto* page = static_cast<GXJHLimitBuyCell*>(self.get());
        if (page && page->binding_ == binding) page->setDayGiftTaken(taken);
    });

    topTipLabel().setText(model_.rule_1);
    placeTitle(model_.title);
    ruleLabel().setText(model_.rule_2);
    nosetLabel().setHidden(true);

    listArray_.clear();
    if (model_.menu_info && !model_.menu_info->list.empty()) listArray_ = model_.menu_info->list;
    nolistLabel_->setHidden(!listArray_.empty());
    tableView_->reloadData();
}

void GXJHLimitBuyCell::dayGiftImageClick() { claimDayGift(boundMenu()); }

void addLimitBuyPages(GiftPageTable& pages) {
    pages.add(7, GXJHLimitBuyCell::kKind,
              [](const GXPageServices& services) { return std::make_shared<GXJHLimitBuyCell>(services); });
}

}  // namespace gx
