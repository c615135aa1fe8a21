// The holiday pages' activity and tier grid.
#include "sdk/gx/pages/holiday_grid.h"

#include "sdk/gx/pages/holiday_child_cell.h"

namespace gx {

// Turns a holiday model into a scrolling grid of tier cards and routes their claims and tips back
// to the page. show copies the activity's tiers and reloads the view, whose data source then asks
// cardAt for the card of an item. A claim joins the activity id stored by show with the id of the
// tier on the card. Card callbacks lock the page first and do nothing when it is gone.
HolidayGrid::HolidayGrid(platform::ui::View& page, const GXViewKit& kit, const platform::ui::Rect& frame,
                         platform::ui::Size cardSize, std::string id, Claim claim, TipHost tipHost)
    : page_(page), claim_(std::move(claim)), tipHost_(std::move(tipHost)),
      view_(platform::ui::makeView<platform::ui::CollectionView>(frame)) {
    platform::ui::FlowLayout layout;
    layout.itemSize = cardSize;
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    view_->setLayout(layout);
    view_->setBackgroundColor(platform::ui::Color::clear());
    view_->setShowsVerticalScrollIndicator(false);
    view_->setShowsHorizontalScrollIndicator(false);
    view_->setRunLoop(&kit.loop);
    view_->setAccessibilityId(std::move(id));
    view_->registerCell(std::string(GXHolidayChildCell::kKind),
                        [kit](const std::string& cell) { return std::make_shared<GXHolidayChildCell>(kit, cell); });
    // Cleared by the destructor.
    view_->dataSource.numberOfItems = [this](platform::ui::CollectionView&, int) {
        return static_cast<int>(tiers_.size());
    };
    view_->dataSource.cellForItem = [this](platform::ui::CollectionView&, platform::ui::IndexPath path) {
        return cardAt(path.row);
    };
}

// The view is shared and may outlive the grid, while its data source callbacks hold a plain
// pointer to the grid.
HolidayGrid::~HolidayGrid() { view_->dataSource = {}; }

bool HolidayGrid::show(const GXHolidayGiftModel& model, platform::ui::Label& theme, platform::ui::Label& subtitle,
                       platform::ui::Label& time, std::initializer_list<platform::ui::View*> parts) {
    // A model without menu info or without a list becomes an empty activity, which then takes the
    // same path as one without tiers.
    const HGList activity = model.menu_info && model.menu_info->list ? *model.menu_info->list : HGList{};
    activityId_ = activity.ID;
    theme.setText(activity.title);
    subtitle.setText(activity.contents);
    time.setText("活动时间 " + activity.start_time + "-" + activity.end_time);
    tiers_.clear();
    // Each tier is copied into shared ownership, so a card and its handler keep a valid one after
    // the model is gone or show has run again.
    for (const HGProp_List& tier : activity.prop_list) tiers_.push_back(std::make_shared<HGProp_List>(tier));
    const bool empty = tiers_.empty();
    for (platform::ui::Label* label : {&theme, &subtitle, &time}) label->setHidden(empty);
    for (platform::ui::View* view : parts) view->setHidden(empty);
    // Without tiers the labels and parts stay hidden, no reload takes place and the caller learns
    // of it from false.
    if (empty) return false;
    view_->reloadData();
    return true;
}

std::shared_ptr<platform::ui::CollectionViewCell> HolidayGrid::cardAt(int item) {
    auto card = std::dynamic_pointer_cast<GXHolidayChildCell>(
        view_->dequeueReusableCell(std::string(GXHolidayChildCell::kKind)));
    // A row outside the tiers returns the dequeued card without binding it, and a failed cast
    // returns null.
    if (!card || item < 0 || static_cast<size_t>(item) >= tiers_.size()) return card;
    const std::shared_ptr<const HGProp_List> tier = tiers_[static_cast<size_t>(item)];
    card->binData(tier);
    // The page owns the grid: while the page lives, so does the grid.
    const std::weak_ptr<platform::ui::View> weak = page_.weak_from_this();
    // Whatever the card passes up, the claim is the activity's with this tier as remark.
    card->setEventHandlerBlock([weak, this, tier](int, const nlohmann::json&) {
        // The activity id is read at the tap, while the tier is the one fixed when the card was
        // bound.
        if (const auto page = weak.lock()) claim_(*page, activityId_, tier->ID);
    });
    // The host function is copied into the callback, so finding the host needs the page but not
    // the grid.
    card->setTipHost([weak, tipHost = tipHost_]() -> platform::ui::View* {
        const auto page = weak.lock();
        return page ? tipHost(*page) : nullptr;
    });
    return card;
}

}  // namespace gx
