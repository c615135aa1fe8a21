// The portrait page of menu 10: the holiday activity of the landscape page without its banner, the
// title and rule in the base's labels, a two-column grid of the shared tier cards and the daily gift.
#pragma once

#include "sdk/gx/pages/holiday_child_cell.h"
#include "sdk/gx/pages/holiday_grid.h"
#include "sdk/gx/pages/portrait_timed_pages.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <memory>
#include <optional>
#include <vector>

namespace gx {

class GXPorHolidayWelfareCell : public PortraitGiftPage {
public:
    static constexpr std::string_view kKind = "GXPorHolidayWelfareCell";
    static std::shared_ptr<GXPorHolidayWelfareCell> make(const GXPageServices& services);
    explicit GXPorHolidayWelfareCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "10" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    platform::ui::ImageView& leftBg() const { return *leftBg_; }
    platform::ui::ImageView& rightBg() const { return *rightBg_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Label& themeLabel() const { return *themeLabel_; }
    platform::ui::Label& subtitleLabel() const { return *subtitleLabel_; }
    platform::ui::Label& timeLabel() const { return *timeLabel_; }
    platform::ui::CollectionView& collectionView() const { return *grid_->view(); }
    const std::vector<std::shared_ptr<HGProp_List>>& dataArrM() const { return grid_->tiers(); }

protected:
    void drawIt() override;

private:
    std::shared_ptr<platform::ui::ImageView> leftBg_;
    std::shared_ptr<platform::ui::ImageView> rightBg_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Label> themeLabel_;
    std::shared_ptr<platform::ui::Label> subtitleLabel_;
    std::shared_ptr<platform::ui::Label> timeLabel_;
    std::optional<HolidayGrid> grid_;
};

}  // namespace gx
