// The super turntable (menu 13): the welfare wheel's parts, the extra item in the hub, a bar of the
// draws used towards it with its claim icon, and draws on "/getprop/superwelfare". The landscape bar
// lies along the panel's top; the portrait one stands right of the wheel and fills upward.
#pragma once

#include "sdk/gx/core/store_models.h"
#include "sdk/gx/store/wheel_page_cell.h"

#include <memory>

namespace gx {

// The fill of a track `length` long for `used` of `extra`. Without a goal (extra 0 or less) the
// fill is full once anything was used when `fullWithoutGoal`, else empty.
double superProgressLength(std::int64_t used, std::int64_t extra, double length, bool fullWithoutGoal);
// "used/extra" with used capped at extra.
std::string superProgressText(std::int64_t used, std::int64_t extra);

// The super page's bar, claim icon, binding and daily gift, in either orientation.
template <class Base>
class GXSuperTurnTable : public GXWheelPage<Base> {
public:
    static constexpr const char* kMenu = "13";
    static constexpr double kTrack = 146;

    GXSuperTurnTable(const GXPageServices& services, std::string kind);

    void binDataWithEvent(const std::string& menuId, const MenuTable& data, int subViewIndex) override;
    void dayGiftImageClick() override;
    // The claim icon: every tap claims the extra item; the server decides.
    void tapCenterGift();

    const GXSuperTurnTableModel& model() const { return model_; }
    platform::ui::ImageView& progressBg() const { return *progressBg_; }
    platform::ui::ImageView& progress() const { return *progress_; }
    platform::ui::Label& progressLabel() const { return *progressLabel_; }
    platform::ui::ImageView& centerGift() const { return *centerGift_; }

protected:
    // The claim icon goes with the wheel: an empty wheel offers nothing to claim.
    std::vector<platform::ui::View*> pageParts() const override { return {progressBg_.get(), centerGift_.get()}; }

private:
    void setProgress(std::int64_t used, std::int64_t extra);

    GXSuperTurnTableModel model_;
    std::shared_ptr<platform::ui::ImageView> progressBg_;
    std::shared_ptr<platform::ui::ImageView> progress_;
    std::shared_ptr<platform::ui::Label> progressLabel_;
    std::shared_ptr<platform::ui::ImageView> centerGift_;
};

extern template class GXSuperTurnTable<GXPropsRightBaseCell>;
extern template class GXSuperTurnTable<GXPorContentMallCell>;

class GXSuperTurnTableCell : public GXSuperTurnTable<GXPropsRightBaseCell> {
public:
    static constexpr std::string_view kKind = "GXSuperTurnTableCell";

    explicit GXSuperTurnTableCell(const GXPageServices& services) : GXSuperTurnTable(services, std::string(kKind)) {}
    std::string_view kind() const override { return kKind; }
};

}  // namespace gx
