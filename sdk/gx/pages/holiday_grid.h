// The holiday pages' activity, both layouts: the theme, description and period labels' text, and the
// grid of tier cards whose claims go out with the activity's id and the tier's. Main thread.
#pragma once

#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/views/view_kit.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/label.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gx {

class HolidayGrid {
public:
    // Claims the tier of the activity for the page.
    using Claim = std::function<void(platform::ui::View& page, const std::string& activityId, const std::string& tierId)>;
    // The view a card shows its tip over, found from the page.
    using TipHost = std::function<platform::ui::View*(platform::ui::View& page)>;

    // `page` owns the grid and outlives it; what `kit` names too. `frame` and `cardSize` in points;
    // `id` names the grid.
    HolidayGrid(platform::ui::View& page, const GXViewKit& kit, const platform::ui::Rect& frame,
                platform::ui::Size cardSize, std::string id, Claim claim, TipHost tipHost);
    ~HolidayGrid();
    HolidayGrid(const HolidayGrid&) = delete;
    HolidayGrid& operator=(const HolidayGrid&) = delete;

    // Shows the menu's activity: its theme, description and "活动时间 start-end" period in the
    // labels and its tiers in the grid. Without tiers the labels and `parts` hide; false then.
    bool show(const GXHolidayGiftModel& model, platform::ui::Label& theme, platform::ui::Label& subtitle,
              platform::ui::Label& time, std::initializer_list<platform::ui::View*> parts);

    // The page adds it to its card area.
    const std::shared_ptr<platform::ui::CollectionView>& view() const { return view_; }
    const std::string& activityId() const { return activityId_; }
    const std::vector<std::shared_ptr<HGProp_List>>& tiers() const { return tiers_; }

private:
    std::shared_ptr<platform::ui::CollectionViewCell> cardAt(int item);

    platform::ui::View& page_;
    Claim claim_;
    TipHost tipHost_;
    std::string activityId_;
    std::vector<std::shared_ptr<HGProp_List>> tiers_;
    std::shared_ptr<platform::ui::CollectionView> view_;
};

}  // namespace gx
