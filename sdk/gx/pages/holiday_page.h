// The landscape page of menu 10: the holiday banner, theme, description and period, a grid of tier
// cards whose claims go out with the activity's id and the tier's, and the daily free gift.
#pragma once

#include "sdk/gx/pages/gift_page_base.h"
#include "sdk/gx/pages/holiday_child_cell.h"
#include "sdk/gx/pages/holiday_grid.h"

#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

#include <memory>
#include <optional>
#include <vector>

namespace gx {

class GXHolidayWelfareCell : public GiftPageBase {
public:
    static constexpr std::string_view kKind = "GXHolidayWelfareCell";
    explicit GXHolidayWelfareCell(const GXPageServices& services);
    std::string_view kind() const override { return kKind; }
    void describe(nlohmann::json& out) const override;

    // Acts for menu "10" only.
    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;

    platform::ui::ImageView& topBg() const { return *topBg_; }
    platform::ui::ImageView& leftBg() const { return *leftBg_; }
    platform::ui::ImageView& rightBg() const { return *rightBg_; }
    platform::ui::ImageView& contentBg() const { return *contentBg_; }
    platform::ui::Label& holidayLabel() const { return *holidayLabel_; }
    platform::ui::Label& themeLabel() const { return *themeLabel_; }
    platform::ui::Label& subtitleLabel() const { return *subtitleLabel_; }
    platform::ui::Label& timeLabel() const { return *timeLabel_; }
    platform::ui::CollectionView& collectionView() const { return *grid_->view(); }
    const std::vector<std::shared_ptr<HGProp_List>>& dataArrM() const { return grid_->tiers(); }

private:
    std::shared_ptr<platform::ui::ImageView> topBg_;
    std::shared_ptr<platform::ui::ImageView> leftBg_;
    std::shared_ptr<platform::ui::ImageView> rightBg_;
    std::shared_ptr<platform::ui::ImageView> contentBg_;
    std::shared_ptr<platform::ui::Label> holidayLabel_;
    std::shared_ptr<platform::ui::Label> themeLabel_;
    std::shared_ptr<platform::ui::Label> subtitleLabel_;
    std::shared_ptr<platform::ui::Label> timeLabel_;
    std::optional<HolidayGrid> grid_;
};

// The banner text: "YouSheBiaoTiHei" 20 points filled with the "fontchange" picture, a #936833 shadow
// and a #BF5E1D outline.
platform::ui::AttributedString holidayBannerText(platform::ui::ImageLibrary& images, std::string_view title);

}  // namespace gx
