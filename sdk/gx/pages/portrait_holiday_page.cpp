// The portrait holiday-welfare page.
#include "sdk/gx/pages/portrait_holiday_page.h"

#include "sdk/gx/pages/gift_page_base.h"

namespace gx {

using platform::ui::Color;
using platform::ui::makeView;

std::shared_ptr<GXPorHolidayWelfareCell> GXPorHolidayWelfareCell::make(const GXPageServices& services) {
    auto page = std::make_shared<GXPorHolidayWelfareCell>(services);
    page->drawIt();
    return page;
}

GXPorHolidayWelfareCell::GXPorHolidayWelfareCell(const GXPageServices& services)
    : PortraitGiftPage(services, std::string(kKind)) {
    setAccessibilityId("gx.porpage.holiday");
}

GXPorHolidayWelfareCell::~GXPorHolidayWelfareCell() {
    if (collectionView_) collectionView_->dataSource = {};
}

void GXPorHolidayWelfareCell::drawIt() {
    PortraitGiftPage::drawIt();
    const GXViewKit& kit = services().kit;
    const auto art = [&](double x, double y, double w, double h, const char* name, std::string id) {
        auto view = makeView<platform::ui::ImageView>({P(x), P(y), P(w), P(h)});
        view->setImage(kit.images, std::string("GXFUNSDK.bundle/gifts/") + name);
        view->setUserInteractionEnabled(true);
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    const auto label = [&](double x, double y, double w, double h, std::string id) {
        auto view = makeView<platform::ui::Label>({P(x), P(y), P(w), P(h)});
        view->setAlignment(platform::ui::TextAlignment::Left);
        view->setTextColor(Color::hex(0xBF5E1D));
        view->setFont("YouSheBiaoTiHei", P(18));
        view->setAccessibilityId(std::move(id));
        contentView().addSubview(view);
        return view;
    };
    leftBg_ = art(28, 90, 94, 78, "holiday_leftbg", "gx.porHoliday.left");
    rightBg_ = art(225, 95, 110, 70, "holiday_rightbg", "gx.porHoliday.right");
    themeLabel_ = label(40, 65, 290, 20, "gx.porHoliday.theme");
    subtitleLabel_ = label(60, 85, 269, 20, "gx.porHoliday.subtitle");
    timeLabel_ = makeView<platform::ui::Label>({P(180), P(28), P(158), P(30)});
    timeLabel_->setNumberOfLines(0);
    timeLabel_->setAlignment(platform::ui::TextAlignment::Center);
    timeLabel_->setTextColor(Color::hex(0x7A5B40));
    timeLabel_->setFont("FZLanTingKanHei-R-GBK", P(11));
    timeLabel_->setAccessibilityId("gx.porHoliday.time");
    contentView().addSubview(timeLabel_);
    contentBg_ = art(25, 160, 320, 305, "holiday_bg", "gx.porHoliday.cards");

    // The card area less 5 on each side, scaled as one number: P(320) - P(10) can fall a hair short
    // of two P(155) cards and leave one card to a row.
    collectionView_ = makeView<platform::ui::CollectionView>({P(5), 0, P(320 - 10), P(305)});
    platform::ui::FlowLayout layout;
    layout.itemSize = {P(155), P(230)};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    collectionView_->setLayout(layout);
    collectionView_->setBackgroundColor(Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setRunLoop(&kit.loop);
    collectionView_->setAccessibilityId("gx.porHoliday.grid");
    collectionView_->registerCell(std::string(GXHolidayChildCell::kKind),
                                  [kit](const std::string& id) { return std::make_shared<GXHolidayChildCell>(kit, id); });
    // Cleared by the destructor.
    collectionView_->dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(dataArrM_.size());
    };
    collectionView_->dataSource.cellForItem = [this](platform::ui::CollectionView&, platform::ui::IndexPath path) {
        return cardAt(path.row);
    };
    contentBg_->addSubview(collectionView_);
}

std::shared_ptr<platform::ui::CollectionViewCell> GXPorHolidayWelfareCell::cardAt(int item) {
    auto card = std::dynamic_pointer_cast<GXHolidayChildCell>(
        collectionView_->dequeueReusableCell(std::string(GXHolidayChildCell::kKind)));
    if (!card || item < 0 || static_cast<size_t>(item) >= dataArrM_.size()) return card;
    const std::shared_ptr<const HGProp_List> tier = dataArrM_[static_cast<size_t>(item)];
    card->binData(tier);
    std::weak_ptr<View> weak = weak_from_this();
    // Whatever the card passes up, the claim is the activity's with this tier as remark.
    card->setEventHandlerBlock([weak, tier](int, const nlohmann::json&) {
        if (const auto self = weak.lock()) {
            auto& page = static_cast<GXPorHolidayWelfareCell&>(*self);
            page.claim(page.activityId_, tier->ID, "/getprop/holiday");
        }
    });
    card->setTipHost([weak]() -> platform::ui::View* {
        const auto self = weak.lock();
        return self ? static_cast<GXPorHolidayWelfareCell&>(*self).tipHost() : nullptr;
    });
    return card;
}

void GXPorHolidayWelfareCell::binDataWithEvent(const std::string& menuId, const MenuTable& data, int) {
    if (menuId != "10") return;
    const auto* model = menuModel<GXHolidayGiftModel>(data, menuId);
    if (!model) return;
    bindCommon(model->menu_id, model->day_gift_get, model->rule_1, model->title);
    const HGList activity = model->menu_info && model->menu_info->list ? *model->menu_info->list : HGList{};
    activityId_ = activity.ID;
    themeLabel_->setText(activity.title);
    subtitleLabel_->setText(activity.contents);
    timeLabel_->setText("活动时间 " + activity.start_time + "-" + activity.end_time);
    dataArrM_.clear();
    for (const HGProp_List& tier : activity.prop_list) dataArrM_.push_back(std::make_shared<HGProp_List>(tier));
    const bool empty = dataArrM_.empty();
    for (platform::ui::View* view : {static_cast<platform::ui::View*>(themeLabel_.get()),
                                     static_cast<platform::ui::View*>(subtitleLabel_.get()),
                                     static_cast<platform::ui::View*>(timeLabel_.get()),
                                     static_cast<platform::ui::View*>(contentBg_.get()),
                                     static_cast<platform::ui::View*>(leftBg_.get())})
        view->setHidden(empty);
    if (empty) {
        nosetLabel().setHidden(false);
        return;
    }
    collectionView_->reloadData();
}

void GXPorHolidayWelfareCell::describe(nlohmann::json& out) const {
    PortraitGiftPage::describe(out);
    out["activity"] = activityId_;
    out["tiers"] = dataArrM_.size();
}

}  // namespace gx
